import { useState } from 'react';
import { LoaderCircle, Plus, Search, X } from 'lucide-react';
import { buttonClass } from '../../../components/Dialog';
import { formatarMoeda } from '../../../shared/money';
import { filtrarPorNome, type LinhaTabela } from '../model/tabelaPreco';

export interface AdicionarProdutosPanelProps {
  produtos: LinhaTabela[];
  loading: boolean;
  onAdd: (p: LinhaTabela) => void;
  onAddAll: () => void;
  onClose: () => void;
}

export function AdicionarProdutosPanel({ produtos, loading, onAdd, onAddAll, onClose }: AdicionarProdutosPanelProps) {
  const [busca, setBusca] = useState('');
  const visiveis = filtrarPorNome(produtos, busca);
  return (
    <section aria-label="Adicionar Produtos" className="rounded-lg border bg-muted/30 p-4">
      <div className="mb-3 flex items-start justify-between gap-3">
        <div>
          <h3 className="font-semibold">Adicionar Produtos</h3>
          <p className="text-sm text-muted-foreground">Selecione produtos para adicionar à tabelação de preço</p>
        </div>
        <div className="flex items-center gap-2">
          {produtos.length > 0 && (
            <button
              type="button"
              title="Adicionar todos os produtos disponíveis"
              className={buttonClass.secondary}
              onClick={onAddAll}
            >
              Adicionar Todos
            </button>
          )}
          <button
            type="button"
            title="Fechar"
            aria-label="Fechar painel"
            className="rounded-md p-1 text-muted-foreground hover:bg-muted"
            onClick={onClose}
          >
            <X className="h-4 w-4" />
          </button>
        </div>
      </div>
      <div className="relative mb-3">
        <Search
          className="pointer-events-none absolute left-3 top-1/2 h-4 w-4 -translate-y-1/2 text-muted-foreground"
          aria-hidden
        />
        <input
          type="search"
          aria-label="Buscar produtos disponíveis"
          placeholder="Buscar produtos por nome..."
          value={busca}
          onChange={(e) => setBusca(e.target.value)}
          className="h-9 w-full rounded-lg border bg-background pl-9 pr-3 text-sm outline-none focus:ring-2 focus:ring-ring/40"
        />
      </div>
      {loading ? (
        <p className="flex items-center gap-2 py-6 text-sm text-muted-foreground">
          <LoaderCircle className="h-4 w-4 animate-spin" aria-hidden />
          Carregando produtos...
        </p>
      ) : visiveis.length === 0 ? (
        <div className="py-6 text-center text-sm">
          <p className="font-medium">{busca ? 'Nenhum produto encontrado' : 'Nenhum produto disponível'}</p>
          <p className="text-muted-foreground">
            {busca ? 'Tente ajustar sua busca' : 'Todos os produtos já foram adicionados'}
          </p>
        </div>
      ) : (
        <ul className="grid max-h-64 grid-cols-1 gap-2 overflow-y-auto sm:grid-cols-2 lg:grid-cols-3">
          {visiveis.map((p) => (
            <li key={p.codProduto} className="flex flex-col gap-1 rounded-lg border bg-card p-3 text-sm">
              <span className="text-xs text-muted-foreground">ID: {p.codProduto}</span>
              <span className="font-medium">{p.desProduto}</span>
              <span className="text-xs text-muted-foreground">
                Preço padrão: <span className="text-foreground">{formatarMoeda(p.preco)}</span>
              </span>
              <button type="button" className={`${buttonClass.primary} mt-1 py-1.5`} onClick={() => onAdd(p)}>
                <Plus className="h-4 w-4" aria-hidden />
                Adicionar
              </button>
            </li>
          ))}
        </ul>
      )}
    </section>
  );
}

export default AdicionarProdutosPanel;
