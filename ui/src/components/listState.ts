import { create, type StoreApi, type UseBoundStore } from 'zustand';

export type ListFilters = Record<string, string | number | boolean | null | undefined> & { search?: string };

export interface ListState {
  filters: ListFilters;
  pageNum: number;
  itemsPerPage: number;
  orderBy: string;
  setFilters: (filters: ListFilters) => void;
  setPageNum: (n: number) => void;
  setItemsPerPage: (n: number) => void;
  setOrderBy: (text: string) => void;
  handleSort: (field: string, direction: 'asc' | 'desc') => void;
  resetFilters: () => void;
}

export function createListStore(): UseBoundStore<StoreApi<ListState>> {
  return create<ListState>()((set) => ({
    filters: {},
    pageNum: 1,
    itemsPerPage: 10,
    orderBy: '',
    setFilters: (filters) => set({ filters, pageNum: 1 }),
    setPageNum: (pageNum) => set({ pageNum }),
    setItemsPerPage: (itemsPerPage) => set({ itemsPerPage, pageNum: 1 }),
    setOrderBy: (orderBy) => set({ orderBy }),
    handleSort: (field, direction) => set({ orderBy: `${field} ${direction}`, pageNum: 1 }),
    resetFilters: () => set({ filters: {}, pageNum: 1, orderBy: '' }),
  }));
}

// One list state per screen, kept in memory for the life of the program.
const stores = new Map<string, UseBoundStore<StoreApi<ListState>>>();

export function getListStore(screen: string): UseBoundStore<StoreApi<ListState>> {
  let store = stores.get(screen);
  if (!store) {
    store = createListStore();
    stores.set(screen, store);
  }
  return store;
}

export function useListState(screen: string): ListState {
  return getListStore(screen)();
}

/** The list query a screen sends for its list state. */
export function listQueryOf(state: Pick<ListState, 'filters' | 'pageNum' | 'itemsPerPage' | 'orderBy'>) {
  const { search, ...rest } = state.filters;
  return {
    pageNum: state.pageNum,
    itemsPerPage: state.itemsPerPage,
    defFilter: search ?? '',
    newOrderBy: state.orderBy,
    ...rest,
  };
}

export const EMPTY_PAGINATION = { pageNum: 1, itemsPerPage: 10, totalRecords: 0, totalPages: 0 };

/** Copies of the records with a text `id` taken from a field or computed. */
export function withRowIds<T extends object>(
  records: T[],
  key: keyof T | ((record: T) => unknown),
): (T & { id: string })[] {
  return records.map((r) => ({ ...r, id: String(typeof key === 'function' ? key(r) : r[key]) }));
}
