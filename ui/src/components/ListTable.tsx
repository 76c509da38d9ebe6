import { useEffect, useMemo, useRef, useState, type ReactNode } from 'react';
import {
  ChevronLeft,
  ChevronRight,
  ChevronsLeft,
  ChevronsRight,
  LoaderCircle,
  Plus,
  RefreshCw,
  Search,
} from 'lucide-react';
import { PageSizeSelector, StatusFilter, type StatusFilterLabels } from './StatusFilter';
import type { ListFilters } from './listState';
import { AVISO_LIMITE_BUSCA, LIMITE_BUSCA } from '../shared/limites';

export interface ListColumn<T> {
  id: string;
  header: ReactNode;
  accessorKey?: keyof T & string;
  cell?: (value: unknown, record: T) => ReactNode;
  sortable?: boolean;
  width?: string | number;
}

export interface RowAction<T> {
  id: string;
  icon: ReactNode;
  tooltip: string;
  onClick?: (record: T) => void;
  href?: (record: T) => string;
  disabled?: (record: T) => boolean;
}

export interface ListPagination {
  pageNum: number;
  itemsPerPage: number;
  totalRecords: number;
  totalPages: number;
}

export type SortDirection = 'asc' | 'desc';

export interface ListTableProps<T extends { id?: string | number }> {
  data: T[];
  columns: ListColumn<T>[];
  actions?: RowAction<T>[];
  pagination?: ListPagination;
  onPageChange?: (page: number) => void;
  onItemsPerPageChange?: (n: number) => void;
  filters?: ListFilters;
  onFiltersChange?: (filters: ListFilters) => void;
  onSortChange?: (columnId: string, direction: SortDirection) => void;
  isLoading?: boolean;
  error?: string | null;
  title?: ReactNode;
  description?: ReactNode;
  showSearch?: boolean;
  searchPlaceholder?: string;
  showAddButton?: boolean;
  addButtonText?: string;
  onAddClick?: () => void;
  useStatusFilter?: boolean;
  statusFilterValue?: string | null;
  onStatusFilterChange?: (value: 'Y' | 'N' | undefined) => void;
  statusFilterLabels?: StatusFilterLabels;
  canAdd?: boolean;
  emptyMessage?: string;
  loadingMessage?: string;
  toolbarFilters?: ReactNode;
  useLocalSort?: boolean;
  onRefresh?: () => void;
  isRefreshing?: boolean;
  focusedIndex?: number;
  /** The sort shown on first render, e.g. restored from the screen's list state. */
  initialSort?: { id: string; direction: SortDirection } | null;
}

export function compareValues(a: unknown, b: unknown): number {
  if (a === b) return 0;
  if (a === null || a === undefined) return -1;
  if (b === null || b === undefined) return 1;
  if (typeof a === 'string' && typeof b === 'string') return a.localeCompare(b, 'pt-BR');
  return (a as number) < (b as number) ? -1 : (a as number) > (b as number) ? 1 : 0;
}

const iconButton =
  'inline-flex h-8 w-8 items-center justify-center rounded-md border bg-background text-foreground transition hover:bg-accent disabled:pointer-events-none disabled:opacity-40';

export function ListTable<T extends { id?: string | number }>(props: ListTableProps<T>) {
  const {
    data,
    columns,
    actions = [],
    pagination,
    onPageChange,
    onItemsPerPageChange,
    filters = {},
    onFiltersChange,
    onSortChange,
    isLoading = false,
    error = null,
    title,
    description,
    showSearch = true,
    searchPlaceholder = 'Buscar...',
    showAddButton = true,
    addButtonText = 'Adicionar',
    onAddClick,
    useStatusFilter = true,
    statusFilterValue,
    onStatusFilterChange,
    statusFilterLabels,
    canAdd = true,
    emptyMessage = 'Nenhum item encontrado',
    loadingMessage = 'Carregando...',
    toolbarFilters,
    useLocalSort = true,
    onRefresh,
    isRefreshing = false,
    focusedIndex,
    initialSort = null,
  } = props;

  const [sort, setSort] = useState<{ id: string; direction: SortDirection } | null>(initialSort);
  const body = useRef<HTMLTableSectionElement>(null);

  const rows = useMemo(() => {
    if (!useLocalSort || !sort) return data;
    const col = columns.find((c) => c.id === sort.id);
    const key = col?.accessorKey ?? (sort.id as keyof T);
    const sign = sort.direction === 'asc' ? 1 : -1;
    // Array.prototype.sort is stable: equal values keep their order.
    return [...data].sort((a, b) => sign * compareValues(a[key as keyof T], b[key as keyof T]));
  }, [data, sort, useLocalSort, columns]);

  useEffect(() => {
    if (focusedIndex === undefined || focusedIndex < 0) return;
    const row = body.current?.children[focusedIndex] as HTMLElement | undefined;
    row?.scrollIntoView?.({ block: 'nearest', inline: 'nearest' });
  }, [focusedIndex]);

  const clickSort = (col: ListColumn<T>) => {
    const direction: SortDirection = sort?.id === col.id && sort.direction === 'asc' ? 'desc' : 'asc';
    setSort({ id: col.id, direction });
    onSortChange?.(col.id, direction);
  };

  const showStatus = useStatusFilter !== false && !!onStatusFilterChange;
  const showAdd = showAddButton && canAdd && !!onAddClick;
  const showToolbar = showSearch || showStatus || !!onRefresh || showAdd;
  const search = typeof filters.search === 'string' ? filters.search : '';
  const colSpan = columns.length + (actions.length ? 1 : 0);

  return (
    <div className="mx-auto w-full max-w-5xl rounded-lg border bg-card text-card-foreground shadow-sm">
      {(title || description) && (
        <div className="border-b px-5 py-4">
          {title && <h2 className="text-lg font-bold">{title}</h2>}
          {description && <p className="text-sm text-muted-foreground">{description}</p>}
        </div>
      )}
      <div className="min-h-6 px-5 pt-2 text-sm" aria-live="polite">
        {isLoading && (
          <span className="tw-fade-in inline-flex items-center gap-2 text-muted-foreground">
            <LoaderCircle className="h-3.5 w-3.5 animate-spin" />
            {loadingMessage}
          </span>
        )}
        {error && <span className="tw-fade-in text-red-600 dark:text-red-400">Erro: {error}</span>}
      </div>
      {showToolbar && (
        <div className="flex flex-wrap items-end justify-between gap-3 px-5 py-3">
          <div className="flex flex-wrap items-end gap-3">
            {showSearch && (
              <div className="relative w-64">
                <Search className="pointer-events-none absolute left-3 top-1/2 h-4 w-4 -translate-y-1/2 text-muted-foreground" />
                <input
                  type="search"
                  value={search}
                  placeholder={searchPlaceholder}
                  aria-label={searchPlaceholder}
                  maxLength={LIMITE_BUSCA}
                  onChange={(e) => onFiltersChange?.({ ...filters, search: e.target.value })}
                  className="h-9 w-full rounded-lg border border-input bg-background pl-9 pr-3 text-sm outline-none focus:ring-2 focus:ring-ring/40"
                />
                {search.length >= LIMITE_BUSCA && (
                  <p
                    className="absolute left-0 top-full mt-0.5 text-xs text-amber-700 dark:text-amber-300"
                    role="status"
                  >
                    {AVISO_LIMITE_BUSCA}
                  </p>
                )}
              </div>
            )}
            {showStatus && (
              <StatusFilter value={statusFilterValue} onChange={onStatusFilterChange!} labels={statusFilterLabels} />
            )}
          </div>
          <div className="flex items-center gap-2">
            {onRefresh && (
              <button
                type="button"
                onClick={onRefresh}
                disabled={isRefreshing || isLoading}
                title="Atualizar lista"
                aria-label="Atualizar lista"
                className={iconButton}
              >
                <RefreshCw className={`h-4 w-4 ${isRefreshing ? 'animate-spin' : ''}`} />
              </button>
            )}
            {showAdd && (
              <button
                type="button"
                onClick={onAddClick}
                className="inline-flex h-9 items-center gap-1.5 rounded-lg bg-primary px-3 text-sm font-medium text-primary-foreground hover:opacity-90"
              >
                <Plus className="h-4 w-4" />
                {addButtonText}
              </button>
            )}
          </div>
        </div>
      )}
      {toolbarFilters && <div className="flex flex-wrap items-end gap-3 px-5 pb-3">{toolbarFilters}</div>}
      <div className="overflow-x-auto">
        <table className="w-full text-sm">
          <thead>
            <tr className="border-y bg-muted/60 text-left text-xs uppercase tracking-wide text-muted-foreground">
              {columns.map((col) => (
                <th
                  key={col.id}
                  style={col.width !== undefined ? { width: col.width } : undefined}
                  className="px-4 py-2.5 font-semibold"
                >
                  {col.sortable ? (
                    <button
                      type="button"
                      onClick={() => clickSort(col)}
                      className="inline-flex items-center gap-1 uppercase hover:text-foreground"
                    >
                      {col.header}
                      {sort?.id === col.id && <span aria-hidden="true">{sort.direction === 'asc' ? '↑' : '↓'}</span>}
                    </button>
                  ) : (
                    col.header
                  )}
                </th>
              ))}
              {actions.length > 0 && (
                // Pinned to the right edge: a table wider than its card still shows its actions.
                <th className="sticky right-0 bg-card bg-[linear-gradient(hsl(var(--muted)/0.6),hsl(var(--muted)/0.6))] px-4 py-2.5 text-right font-semibold">
                  Ações
                </th>
              )}
            </tr>
          </thead>
          <tbody ref={body}>
            {rows.length === 0 ? (
              <tr>
                <td colSpan={colSpan} className="px-4 py-10 text-center text-muted-foreground">
                  {emptyMessage}
                </td>
              </tr>
            ) : (
              rows.map((record, index) => {
                const focused = index === focusedIndex;
                return (
                  <tr
                    // Rows are kept by position: a new page or order updates the rows in place
                    // instead of building every row (icons, dialogs) again.
                    key={index}
                    aria-selected={focused}
                    className={`group border-b last:border-0 ${index % 2 ? 'bg-muted/40' : 'bg-card'} ${
                      focused ? 'relative bg-accent shadow-[inset_3px_0_0_hsl(var(--primary))]' : ''
                    }`}
                  >
                    {columns.map((col) => {
                      const value = col.accessorKey ? record[col.accessorKey] : undefined;
                      return (
                        <td key={col.id} className="px-4 py-2.5">
                          {col.cell ? col.cell(value, record) : (value as ReactNode)}
                        </td>
                      );
                    })}
                    {actions.length > 0 && (
                      <td
                        className={`sticky right-0 whitespace-nowrap px-4 py-1.5 text-right ${
                          focused
                            ? 'bg-accent'
                            : index % 2
                              ? 'bg-card bg-[linear-gradient(hsl(var(--muted)/0.4),hsl(var(--muted)/0.4))]'
                              : 'bg-card'
                        }`}
                      >
                        <div
                          className={`inline-flex gap-1 ${focused ? '' : 'opacity-0 group-hover:opacity-100 focus-within:opacity-100'}`}
                        >
                          {actions.map((a) => {
                            const off = a.disabled?.(record) ?? false;
                            const cls = `${iconButton} h-7 w-7 ${off ? 'opacity-40' : ''}`;
                            return a.href && !off ? (
                              <a
                                key={a.id}
                                href={a.href(record)}
                                title={a.tooltip}
                                aria-label={a.tooltip}
                                className={cls}
                              >
                                {a.icon}
                              </a>
                            ) : (
                              <button
                                key={a.id}
                                type="button"
                                title={a.tooltip}
                                aria-label={a.tooltip}
                                aria-disabled={off}
                                className={cls}
                                onClick={() => !off && a.onClick?.(record)}
                              >
                                {a.icon}
                              </button>
                            );
                          })}
                        </div>
                      </td>
                    )}
                  </tr>
                );
              })
            )}
          </tbody>
        </table>
      </div>
      {pagination && (
        <div className="flex flex-wrap items-center justify-between gap-3 border-t px-5 py-3 text-sm">
          <div className="flex items-center gap-3">
            <span className="text-muted-foreground" data-testid="list-total">
              {pagination.totalRecords} {pagination.totalRecords === 1 ? 'item' : 'itens'} no total
              {search ? ` - Busca: "${search}"` : ''}
            </span>
            {onItemsPerPageChange && (
              <PageSizeSelector value={pagination.itemsPerPage} onChange={onItemsPerPageChange} />
            )}
          </div>
          {onPageChange && (
            <div className="flex items-center gap-1">
              <button
                type="button"
                className={iconButton}
                aria-label="Primeira página"
                disabled={pagination.pageNum <= 1}
                onClick={() => onPageChange(1)}
              >
                <ChevronsLeft className="h-4 w-4" />
              </button>
              <button
                type="button"
                className={iconButton}
                aria-label="Página anterior"
                disabled={pagination.pageNum <= 1}
                onClick={() => onPageChange(pagination.pageNum - 1)}
              >
                <ChevronLeft className="h-4 w-4" />
              </button>
              <span className="px-2 text-muted-foreground">
                {/* An empty list is still one (empty) page. */}
                Página {pagination.pageNum} de {Math.max(pagination.totalPages, 1)}
              </span>
              <button
                type="button"
                className={iconButton}
                aria-label="Próxima página"
                disabled={pagination.pageNum >= pagination.totalPages}
                onClick={() => onPageChange(pagination.pageNum + 1)}
              >
                <ChevronRight className="h-4 w-4" />
              </button>
              <button
                type="button"
                className={iconButton}
                aria-label="Última página"
                disabled={pagination.pageNum >= pagination.totalPages}
                onClick={() => onPageChange(pagination.totalPages)}
              >
                <ChevronsRight className="h-4 w-4" />
              </button>
            </div>
          )}
        </div>
      )}
    </div>
  );
}

export default ListTable;
