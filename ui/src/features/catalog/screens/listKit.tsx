import { useEffect, useState } from 'react';
import type { ReactNode } from 'react';
import { Plus, RefreshCw, Search } from 'lucide-react';
import { EMPTY_PAGINATION, type ListState } from '../../../components/listState';
import type { PagedResult } from '../../../core/list';

// Pieces shared by the catalogue's list screens.

export const NO_VIEW = 'Você não tem permissão para visualizar esta página.';

export function NoPermission() {
  return <div className="p-6 text-sm text-muted-foreground">{NO_VIEW}</div>;
}

export function SearchBox({
  value,
  onChange,
  placeholder,
}: {
  value: string;
  onChange: (v: string) => void;
  placeholder: string;
}) {
  return (
    <div className="min-w-72 flex-1 space-y-1">
      <p className="text-[11px] font-semibold uppercase tracking-wider text-muted-foreground">Buscar</p>
      <div className="relative">
        <Search
          className="pointer-events-none absolute left-3 top-1/2 h-4 w-4 -translate-y-1/2 text-muted-foreground"
          aria-hidden
        />
        <input
          type="search"
          value={value}
          placeholder={placeholder}
          aria-label={placeholder}
          onChange={(e) => onChange(e.target.value)}
          className="h-9 w-full rounded-lg border border-input bg-background pl-9 pr-3 text-sm outline-none focus:ring-2 focus:ring-ring/40"
        />
      </div>
    </div>
  );
}

export function ActionButton({
  title,
  onClick,
  children,
  disabled,
}: {
  title: string;
  onClick: () => void;
  children: ReactNode;
  disabled?: boolean;
}) {
  return (
    <button
      type="button"
      title={title}
      aria-label={title}
      disabled={disabled}
      onClick={(e) => {
        e.stopPropagation();
        onClick();
      }}
      className="inline-flex h-8 w-8 items-center justify-center rounded-lg text-muted-foreground transition hover:bg-muted hover:text-foreground disabled:opacity-40"
    >
      {children}
    </button>
  );
}

/** The list table's props for a list paged, sorted and filtered by the server from the screen's kept state. */
export function serverPaging(list: ListState, query: { data?: PagedResult<unknown>; isFetching: boolean }) {
  const page = query.data;
  return {
    isLoading: query.isFetching,
    showSearch: false,
    useStatusFilter: false,
    useLocalSort: false,
    showAddButton: false,
    onSortChange: list.handleSort,
    pagination: page
      ? {
          pageNum: page.pageNum,
          itemsPerPage: list.itemsPerPage,
          totalRecords: page.totalRecords,
          totalPages: page.totalPages,
        }
      : { ...EMPTY_PAGINATION, itemsPerPage: list.itemsPerPage },
    onPageChange: list.setPageNum,
    onItemsPerPageChange: list.setItemsPerPage,
  };
}

export function errorText(err: unknown, fallback: string): string {
  return (err instanceof Error && err.message) || fallback;
}

export const str = (v: unknown) => (typeof v === 'string' ? v : '');

/**
 * A plain select box for dialogs: the shared floating list is portalled outside the dialog, where
 * a modal dialog takes no pointer input.
 */
export function SelectBox({
  id,
  label,
  value,
  options,
  placeholder,
  onChange,
  disabled,
}: {
  id?: string;
  label: string;
  value: string;
  options: { value: string; label: string }[];
  placeholder?: string;
  onChange: (v: string) => void;
  disabled?: boolean;
}) {
  return (
    <select
      id={id}
      aria-label={label}
      value={value}
      disabled={disabled}
      onChange={(e) => onChange(e.target.value)}
      className="h-10 w-full rounded-lg border bg-background px-3 text-sm focus-visible:outline-2 focus-visible:outline-ring disabled:opacity-60"
    >
      {placeholder !== undefined && (
        <option value="" disabled>
          {placeholder}
        </option>
      )}
      {options.map((o) => (
        <option key={o.value} value={o.value}>
          {o.label}
        </option>
      ))}
    </select>
  );
}

/**
 * True while any dialog is on screen (including a row's delete confirmation, which keeps its own
 * state): the list's keys must not act behind it.
 */
export function useDialogOnScreen(): boolean {
  const [open, setOpen] = useState(false);
  useEffect(() => {
    const check = () => setOpen(!!document.querySelector('[role="dialog"]'));
    check();
    const obs = new MutationObserver(check);
    obs.observe(document.body, { childList: true });
    return () => obs.disconnect();
  }, []);
  return open;
}

/** Refresh and add, at the end of the screen's filter row. */
export function ToolbarActions({
  onRefresh,
  refreshing,
  onAdd,
}: {
  onRefresh: () => void;
  refreshing: boolean;
  onAdd?: () => void;
}) {
  return (
    <div className="ml-auto flex items-center gap-2 self-end">
      <button
        type="button"
        onClick={onRefresh}
        disabled={refreshing}
        title="Atualizar lista"
        aria-label="Atualizar lista"
        className="inline-flex h-9 w-9 items-center justify-center rounded-lg border bg-background transition hover:bg-accent disabled:opacity-40"
      >
        <RefreshCw className={`h-4 w-4 ${refreshing ? 'animate-spin' : ''}`} />
      </button>
      {onAdd && (
        <button
          type="button"
          onClick={onAdd}
          className="inline-flex h-9 items-center gap-1.5 rounded-lg bg-primary px-3 text-sm font-medium text-primary-foreground hover:opacity-90"
        >
          <Plus className="h-4 w-4" />
          Adicionar
        </button>
      )}
    </div>
  );
}
