"""Orders for the window walk, made through tidewell-server's API.

usage: fixtures.py <base-url> <company> <user> <password> [lines]
Prints, on one line: the ROL of the order to open, the codes of the four garments of the price
table, and the customer's name. With `lines`, the order has that many garments and no weight lot.
"""
import http.cookiejar
import json
import sys
import urllib.error
import urllib.request
from datetime import datetime, timezone

base, company, user, password = sys.argv[1:5]
only_lines = int(sys.argv[5]) if len(sys.argv) > 5 else None
jar = http.cookiejar.CookieJar()
opener = urllib.request.build_opener(urllib.request.HTTPCookieProcessor(jar))


def call(method, path, body=None):
    data = json.dumps(body).encode() if body is not None else None
    req = urllib.request.Request(base + path, data=data, method=method,
                                 headers={"Content-Type": "application/json"} if data else {})
    try:
        with opener.open(req, timeout=20) as r:
            answer = json.loads(r.read() or b"{}")
    except urllib.error.HTTPError as e:
        sys.exit(f"{method} {path}: {e.code} {e.read().decode(errors='replace')}")
    return answer.get("data", answer)


def first(d):
    return d[0] if isinstance(d, list) else d


call("POST", "/api/Auth/v1/login", {"codigoEmpresa": company, "username": user, "password": password})
tabela = first(call("POST", "/api/Tabelacoes/v1", {"desTabelacao": "Tabela Balcão", "flgTipo": "A", "precoTotalKg": 14.9}))["codTabelacao"]
produtos = []
for nome, preco in [("Camisa Social", 12.5), ("Calça Jeans", 18), ("Edredom Casal", 45), ("Vestido Longo", 32)]:
    produtos.append(first(call("POST", "/api/Produtos/v1", {"desProduto": nome, "precoPadrao": preco, "isActive": "Y"})))
call("POST", f"/api/Tabelacoes/v1/AtualizarProdutos/{tabela}",
     [{"codProduto": p["codProduto"], "codTabelacao": tabela, "precoTabelacao": p["precoPadrao"]} for p in produtos])
cliente = first(call("POST", "/api/Clientes/v1", {
    "codCliente": 0, "nome": "Yara Duarte", "flgTipoCliente": "F", "cpf": "", "cnpj": "",
    "celular": "(11) 97777-1234", "email": "yara@example.com", "isActive": "Y", "creditos": 50,
    "lstEnderecos": [{"codEndereco": 0, "codCliente": 0, "logradouro": "Rua Augusta", "numero": "500",
                      "bairro": "Consolação", "cidade": "São Paulo", "uf": "SP", "cep": "01305-000",
                      "complemento": "", "flgEnderecoPadrao": "Y", "isActive": "Y"}],
    "lstTabelacoes": [{"codTabelacao": tabela, "flgPadrao": "Y"}],
}))

cores = ["AZUL_CLARO", "BRANCO", "PRETO", "VERMELHO", "BRANCO", "CINZA"]
linhas = [(produtos[i % 4], cor) for i, cor in enumerate(cores[:only_lines] if only_lines else cores)]
pesagens = [] if only_lines else [{"peso": 2.5, "precoKg": 14.9, "preco": round(2.5 * 14.9, 2), "flgTipoServico": "LS"}]
itens = [{"rol": 0, "item": i + 1, "codProduto": p["codProduto"], "marca": "Hering" if i % 2 else None, "cor": cor,
          "descricaoCor": "", "flgTipoServico": "LS", "preco": p["precoPadrao"], "quantidade": 1, "tipoPrecificacao": "T"}
         for i, (p, cor) in enumerate(linhas)]
total = round(sum(i["preco"] for i in itens) + sum(p["preco"] for p in pesagens), 2)
pedido = call("POST", "/api/Pedidos/v1", {
    "codCliente": cliente["codCliente"], "codTabelacao": tabela, "flgSituacaoPedido": "E", "flgSituacaoPagamento": "P",
    "flgFormaEntrega": "E", "codEndereco": cliente["lstEnderecos"][0]["codEndereco"], "isActive": "Y", "dtaEmissao": datetime.now(timezone.utc).isoformat(),
    "dtaPrazo": "2030-01-15T02:30:00.000Z", "valorTotal": total, "produtos": itens,
    "pesagens": pesagens,
})
print(pedido["rol"], " ".join(str(p["codProduto"]) for p in produtos), cliente["nome"])
