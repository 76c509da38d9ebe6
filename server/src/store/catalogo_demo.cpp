// Sample catalogue of the demo company: enough to take an order at once.
#include "domain/clock.h"
#include "store/db.h"
#include "store/demo_seed.h"

namespace {

// The function runs against one company and inserts in dependency order: price tables, then
// products with their prices in both tables, then customers with a link and an address. Later rows
// need the keys returned by earlier inserts.
const tw::store::DemoSeed seed_catalogo{
    "catalogo", [](tw::store::Db& db, int64_t empresa) {
      // Taken once, so the price tables, products and customers carry the same timestamp.
      auto agora = tw::domain::now_iso();
      // Inserts a price table and returns its generated key. Money is in integer cents, so 2490
      // means 24.90 per kg.
      auto tabela = [&](const char* des, const char* tipo, int64_t kg) {
        return db
            .one(
                "INSERT INTO tabelacoes (empresa_id, des_tabelacao, flg_tipo, preco_total_kg_cents, observacao, is_active, "
                "created_at, updated_at, updated_by) VALUES (?, ?, ?, ?, '', 'Y', ?, ?, 'demo') RETURNING cod_tabelacao",
                {empresa, std::string(des), std::string(tipo), kg, agora, agora})
            ->i64("cod_tabelacao");
      };
      int64_t padrao = tabela("Tabela Padrão", "A", 2490);
      int64_t empresas = tabela("Empresas (Crédito)", "C", 1990);

      // preco serves both as the product's default and as its price in padrao; tabelado is its
      // price in empresas. Camisa Social costs 1500 cents in the first and 1400 in the second.
      struct P {
        const char* des;
        int64_t preco;
        int64_t tabelado;
      };
      const P produtos[] = {{"Camisa Social", 1500, 1400}, {"Calça", 1800, 1700},
                            {"Vestido", 3500, 3200},       {"Terno (2 peças)", 6000, 5500},
                            {"Edredom Casal", 5500, 5000}, {"Toalha de Banho", 800, 700}};
      for (auto& p : produtos) {
        auto cod =
            db.one(
                  "INSERT INTO produtos (empresa_id, des_produto, preco_padrao_cents, url_imagem, marca, is_active, "
                  "created_at, updated_at, updated_by) VALUES (?, ?, ?, '', '', 'Y', ?, ?, 'demo') RETURNING cod_produto",
                  {empresa, std::string(p.des), p.preco, agora, agora})
                ->i64("cod_produto");
        db.exec("INSERT INTO tabelacao_produtos (cod_tabelacao, cod_produto, preco_cents) VALUES (?, ?, ?)",
                {empresas, cod, p.tabelado});
        db.exec("INSERT INTO tabelacao_produtos (cod_tabelacao, cod_produto, preco_cents) VALUES (?, ?, ?)",
                {padrao, cod, p.preco});
      }

      // Documents are stored as digits only. Type F fills cpf and type J fills cnpj, with the
      // other left empty; tabela holds a key returned by the inserts above.
      struct C {
        const char *nome, *tipo, *cpf, *cnpj, *celular, *email;
        int64_t tabela;
      };
      const C clientes[] = {
          {"Maria Oliveira", "F", "52998224725", "", "(11) 98765-4321", "maria@example.com", padrao},
          {"João Santos", "F", "11144477735", "", "(11) 91234-5678", "", padrao},
          {"Hotel Central Ltda", "J", "", "11222333000181", "(11) 3333-4444", "contato@hotelcentral.example", empresas},
      };
      for (auto& c : clientes) {
        auto cod =
            db.one(
                  "INSERT INTO clientes (empresa_id, nome, flg_tipo_cliente, cpf, cnpj, celular, email, is_active, "
                  "created_at, updated_at, updated_by) VALUES (?, ?, ?, ?, ?, ?, ?, 'Y', ?, ?, 'demo') RETURNING cod_cliente",
                  {empresa, std::string(c.nome), std::string(c.tipo), std::string(c.cpf), std::string(c.cnpj),
                   std::string(c.celular), std::string(c.email), agora, agora})
                ->i64("cod_cliente");
        // Each customer gets a single link, so that link is also the default one.
        db.exec(
            "INSERT INTO cliente_tabelacoes (cod_cliente, cod_tabelacao, empresa_id, flg_padrao) VALUES (?, ?, ?, 'Y')",
            {cod, c.tabela, empresa});
        // The customers share the same sample address, stored as a separate row for each and
        // marked as default.
        db.exec(
            "INSERT INTO enderecos (cod_cliente, empresa_id, cep, logradouro, numero, bairro, cidade, uf, "
            "flg_endereco_padrao, is_active) VALUES (?, ?, '01001000', 'Praça da Sé', '100', 'Sé', 'São Paulo', 'SP', 'Y', 'Y')",
            {cod, empresa});
      }
    }};

}  // namespace
