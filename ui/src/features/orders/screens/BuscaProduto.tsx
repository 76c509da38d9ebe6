// The intake's product search: local and immediate over the loaded price table, else on the
// service after a pause. Enter adds the highlighted product, or the product whose key was typed.
// Keys pressed before the service answers the text typed so far act on that answer.
import { forwardRef, useEffect, useMemo, useRef, useState, type KeyboardEvent } from 'react';
import { Barcode } from 'lucide-react';
import { produtoService, type Produto, type TabelaPrecoProduto } from '../../catalog';
import { adiarTecla, segurarTeclas } from '../../../components/filaTeclas';
import { Kbd } from '../../../components/Kbd';
import { formatarMoeda } from '../../../shared/money';
import { buscarNaTabela, textoNumerico } from '../model/novoPedido';

const PAUSA_MS = 350;
// A table may hold thousands of products: the list paints the first ones, typing narrows it.
const VISIVEIS = 100;

export interface ProdutoEscolhido {
  codProduto: number;
  desProduto: string;
  marca?: string;
  preco: number;
}

export interface BuscaProdutoProps {
  /** The loaded table's products; empty or absent sends the search to the service. */
  produtosTabela: readonly TabelaPrecoProduto[] | undefined;
  disabled: boolean;
  /** The price of a product found on the service under the loaded table. */
  precoDe: (p: Produto) => number;
  onAdicionar: (p: ProdutoEscolhido) => void;
  onErro: (mensagem: string) => void;
}

function daTabela(p: TabelaPrecoProduto): ProdutoEscolhido {
  const preco =
    typeof p.precoTabelacao === 'number' ? p.precoTabelacao : typeof p.precoPadrao === 'number' ? p.precoPadrao : 0;
  return { codProduto: p.codProduto, desProduto: p.desProduto, preco };
}

export const BuscaProduto = forwardRef<HTMLInputElement, BuscaProdutoProps>(function BuscaProduto(
  { produtosTabela, disabled, precoDe, onAdicionar, onErro },
  ref,
) {
  const [texto, setTexto] = useState('');
  const [focado, setFocado] = useState(false);
  // The whole table is listed when the empty field takes the focus; after a line is added the list
  // stays closed (so the cart shows) until the clerk types or presses Down.
  const [listarTodos, setListarTodos] = useState(false);
  const [remotos, setRemotos] = useState<ProdutoEscolhido[]>([]);
  const [buscando, setBuscando] = useState(false);
  const [destaque, setDestaque] = useState(0);
  const consulta = useRef(0);
  const saida = useRef<ReturnType<typeof setTimeout> | undefined>(undefined);
  const lista = useRef<HTMLUListElement>(null);
  const local = !!produtosTabela && produtosTabela.length > 0;
  // The service has not answered the text typed so far; keys that depend on the answer are held.
  const pendente = useRef(false);
  const soltarTeclas = useRef<(() => void) | null>(null);
  const liberarTeclas = () => {
    soltarTeclas.current?.();
    soltarTeclas.current = null;
  };
  const segurar = () => {
    if (!soltarTeclas.current) soltarTeclas.current = segurarTeclas();
  };

  const locais = useMemo(() => {
    if (!local) return [];
    const base =
      texto.trim() === '' ? (focado && listarTodos ? produtosTabela : []) : buscarNaTabela(produtosTabela, texto);
    return base.map(daTabela);
  }, [local, produtosTabela, texto, focado, listarTodos]);
  const resultados = local ? locais : remotos;

  useEffect(() => {
    if (local) return;
    const t = texto.trim();
    const minha = ++consulta.current;
    if (!t) {
      pendente.current = false;
      setRemotos([]);
      setBuscando(false);
      return;
    }
    pendente.current = true;
    setBuscando(true);
    const timer = setTimeout(async () => {
      let achados: Produto[] = [];
      try {
        if (textoNumerico(t)) {
          try {
            achados = [await produtoService.getProdutoById(Number(t))];
          } catch {
            achados = await produtoService.searchProdutos(t);
          }
        } else {
          achados = await produtoService.searchProdutos(t);
        }
      } catch {
        achados = [];
      }
      if (consulta.current !== minha) return;
      pendente.current = false;
      setRemotos(
        achados.map((p) => ({ codProduto: p.codProduto, desProduto: p.desProduto, marca: p.marca, preco: precoDe(p) })),
      );
      setDestaque(0);
      setBuscando(false);
    }, PAUSA_MS);
    return () => clearTimeout(timer);
  }, [texto, local, precoDe]);

  // The held keys go on once the answer is on screen.
  useEffect(() => {
    if (!buscando && !pendente.current) liberarTeclas();
  }, [buscando, remotos]);
  useEffect(() => liberarTeclas, []);

  useEffect(() => {
    lista.current?.children[destaque]?.scrollIntoView({ block: 'nearest' });
  }, [destaque]);

  const limpar = () => {
    consulta.current++;
    pendente.current = false;
    setTexto('');
    setRemotos([]);
    setBuscando(false);
    setDestaque(0);
  };

  const adicionar = (p: ProdutoEscolhido) => {
    limpar();
    setListarTodos(false);
    onAdicionar(p);
  };

  const porCodigo = async (t: string) => {
    let p: Produto | null | undefined;
    // Keys typed meanwhile belong after the line this Enter adds.
    segurar();
    try {
      p = await produtoService.getProdutoById(Number(t));
    } catch {
      onErro(`Erro ao buscar produto pelo código ${t}.`);
      return;
    } finally {
      liberarTeclas();
    }
    if (!p || !p.codProduto) {
      onErro(`Nenhum produto encontrado com o código ${t}.`);
      return;
    }
    adicionar({ codProduto: p.codProduto, desProduto: p.desProduto, marca: p.marca, preco: precoDe(p) });
  };

  const tecla = (e: KeyboardEvent<HTMLInputElement>) => {
    const navega = e.key === 'ArrowDown' || e.key === 'ArrowUp' || (e.key === 'Enter' && !e.ctrlKey);
    if (navega && pendente.current && !local) {
      segurar();
      adiarTecla(e);
      return;
    }
    if (e.key === 'ArrowDown') {
      e.preventDefault();
      if (!listarTodos && texto.trim() === '') {
        setListarTodos(true);
        return;
      }
      setDestaque((i) => Math.min(i + 1, Math.max(Math.min(resultados.length, VISIVEIS) - 1, 0)));
    } else if (e.key === 'ArrowUp') {
      e.preventDefault();
      setDestaque((i) => Math.max(i - 1, 0));
    } else if (e.key === 'Enter' && !e.ctrlKey) {
      e.preventDefault();
      const escolhido = resultados[destaque];
      if (escolhido) adicionar(escolhido);
      else if (resultados.length === 0 && textoNumerico(texto) && !buscando) void porCodigo(texto.trim());
    } else if (e.key === 'Escape') {
      if (texto) e.stopPropagation();
      limpar();
    }
  };

  const aberto = focado && !disabled && (resultados.length > 0 || buscando);

  return (
    <div className="relative">
      <div className="relative flex items-center">
        <Barcode className="pointer-events-none absolute left-3 h-4 w-4 text-muted-foreground" />
        <input
          ref={ref}
          id="novo-pedido-busca-produto"
          value={texto}
          disabled={disabled}
          onChange={(e) => {
            setTexto(e.target.value);
            if (!local) pendente.current = e.target.value.trim() !== '';
            setDestaque(0);
          }}
          onFocus={(e) => {
            // A quick way out and back must not leave the list closed by the late blur.
            clearTimeout(saida.current);
            setFocado(true);
            // The screen's own return of the focus (after a line or a price) keeps the cart in view.
            if (e.currentTarget.dataset.semLista) delete e.currentTarget.dataset.semLista;
            else setListarTodos(true);
          }}
          onBlur={() => {
            saida.current = setTimeout(() => setFocado(false), 200);
          }}
          onKeyDown={tecla}
          autoComplete="off"
          aria-label="Buscar produto"
          placeholder={
            disabled ? 'Selecione um cliente para buscar produtos...' : 'Digite código ou nome e pressione Enter'
          }
          className="h-11 w-full rounded-lg border bg-background pl-9 pr-24 text-sm placeholder:text-muted-foreground focus-visible:outline-2 focus-visible:outline-ring disabled:cursor-not-allowed disabled:opacity-60"
        />
        <span className="absolute right-2 flex items-center gap-1">
          {texto && (
            <button
              type="button"
              onMouseDown={(e) => e.preventDefault()}
              onClick={() => {
                limpar();
                if (ref && typeof ref === 'object') ref.current?.focus();
              }}
              className="rounded border px-1.5 py-0.5 font-mono text-[10px] text-muted-foreground hover:bg-muted"
            >
              ESC
            </button>
          )}
          <Kbd>F6</Kbd>
        </span>
      </div>
      {aberto && (
        // In the flow, not floating: the list pushes the cart down instead of covering line 1's buttons.
        <div
          className="mt-1 overflow-hidden rounded-lg border bg-popover text-popover-foreground shadow-md"
          data-testid="resultados-produto"
        >
          {buscando && resultados.length === 0 ? (
            <p className="px-3 py-2 text-sm text-muted-foreground">Buscando produtos...</p>
          ) : (
            <ul ref={lista} role="listbox" className="max-h-72 overflow-y-auto py-1">
              {resultados.slice(0, VISIVEIS).map((p, i) => (
                <li
                  key={`${p.codProduto}-${i}`}
                  role="option"
                  aria-selected={i === destaque}
                  onMouseDown={(e) => e.preventDefault()}
                  onClick={() => adicionar(p)}
                  className={`flex cursor-pointer items-center gap-3 px-3 py-2 text-sm ${i === destaque ? 'bg-accent text-accent-foreground' : 'hover:bg-muted'}`}
                >
                  <span className="w-12 shrink-0 font-mono text-xs text-muted-foreground">#{p.codProduto}</span>
                  <span className="min-w-0 flex-1 truncate">{p.desProduto}</span>
                  <span className="shrink-0 font-medium tabular-nums">{formatarMoeda(p.preco)}</span>
                  {i === destaque && <Kbd>Enter</Kbd>}
                </li>
              ))}
            </ul>
          )}
          {resultados.length > VISIVEIS && (
            <p className="border-t px-3 py-1.5 text-xs text-muted-foreground">
              Mostrando {VISIVEIS} de {resultados.length} produtos. Continue digitando para filtrar.
            </p>
          )}
        </div>
      )}
    </div>
  );
});
