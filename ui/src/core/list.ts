import { buildQueryString, type QueryValue } from './api';
import { get } from './httpClient';

export interface Pagination {
  totalRecords?: number;
  pageNum?: number;
  itemsPerPage?: number;
  totalPages?: number;
}

export interface ApiEnvelope<T> {
  success?: boolean;
  data?: T;
  processMessage?: string;
  pagination?: Pagination;
}

export interface PagedResult<T> {
  items: T[];
  totalRecords: number;
  pageNum: number;
  itemsPerPage: number;
  totalPages: number;
}

export interface ListQuery {
  pageNum?: number;
  itemsPerPage?: number;
  defFilter?: string;
  newOrderBy?: string;
  [filter: string]: QueryValue;
}

/** Drops empty entries; 0 and false are real values and are kept. */
export function buildListQuery(query: ListQuery = {}): Record<string, QueryValue> {
  const out: Record<string, QueryValue> = {};
  const { pageNum, itemsPerPage, defFilter, newOrderBy, ...filters } = query;
  if (typeof pageNum === 'number') out.pageNum = pageNum;
  if (typeof itemsPerPage === 'number') out.itemsPerPage = itemsPerPage;
  if (defFilter) out.defFilter = defFilter;
  if (newOrderBy) out.newOrderBy = newOrderBy;
  for (const [key, value] of Object.entries(filters)) {
    if (value === null || value === undefined || value === '') continue;
    out[key] = value;
  }
  return out;
}

export function toPagedResult<T>(response: ApiEnvelope<T[]> | null | undefined): PagedResult<T> {
  const items = Array.isArray(response?.data) ? response!.data : [];
  const p = response?.pagination ?? {};
  const perPage = p.itemsPerPage ?? 0;
  return {
    items,
    totalRecords: p.totalRecords || items.length,
    pageNum: p.pageNum ?? 1,
    itemsPerPage: perPage,
    totalPages: p.totalPages || (perPage > 0 ? Math.ceil(items.length / perPage) : 0),
  };
}

export async function fetchList<T>(listUrl: string, query: ListQuery = {}): Promise<PagedResult<T>> {
  const url = buildQueryString(listUrl, buildListQuery(query));
  return toPagedResult(await get<ApiEnvelope<T[]>>(url));
}

export const NO_RECORDS = 'Resposta da API não contém registros.';
export const INVALID_RESPONSE = 'Resposta da API inválida.';

export function unwrapSingle<T>(value: unknown): T {
  if (
    value &&
    typeof value === 'object' &&
    !Array.isArray(value) &&
    Array.isArray((value as ApiEnvelope<unknown>).data)
  ) {
    const data = (value as ApiEnvelope<T[]>).data!;
    if (data.length === 0) throw new Error(NO_RECORDS);
    return data[0];
  }
  if (Array.isArray(value)) {
    if (value.length === 0) throw new Error(NO_RECORDS);
    return value[0] as T;
  }
  if (value === null || value === undefined) throw new Error(INVALID_RESPONSE);
  return value as T;
}

/** Writes check the envelope: a reported failure carries the service's message or our own. */
export function ensureSuccess<T>(response: ApiEnvelope<T> | null | undefined, fallback: string): ApiEnvelope<T> {
  if (response && response.success === false) throw new Error(response.processMessage || fallback);
  return response ?? {};
}
