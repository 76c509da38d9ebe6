import { afterEach, describe, expect, it } from 'vitest';
import { vi } from 'vitest';
import { stubFetch, type Reply } from '../../../test/http';
import { updateCliente } from './clienteService';
import { searchProdutos } from './produtoService';
import { uploadImage } from './storageService';
import { getAllTabelaPrecos, getTabelaPrecoById, updateProdutos } from './tabelaPrecoService';

afterEach(() => vi.unstubAllGlobals());

describe('uploadImage', () => {
  it.each<[string, Reply, { url?: string; error?: string }]>([
    [
      'answers the first url',
      { status: 200, body: { success: true, data: [{ url: 'http://x/a.png' }, { url: 'b' }] } },
      { url: 'http://x/a.png' },
    ],
    [
      'success false carries the service message',
      { status: 200, body: { success: false, processMessage: 'Arquivo grande' } },
      { error: 'Arquivo grande' },
    ],
    ['no data', { status: 200, body: { success: true } }, { error: 'Falha ao fazer upload da imagem' }],
    ['empty list', { status: 200, body: { success: true, data: [] } }, { error: 'Resposta inesperada do servidor' }],
    [
      'refusal status passes its message through',
      { status: 413, body: { processMessage: 'A imagem deve ter no máximo 5MB.' } },
      { error: 'A imagem deve ter no máximo 5MB.' },
    ],
  ])('%s', async (_n, reply, expected) => {
    const fetch = stubFetch(() => reply);
    const call = uploadImage(new Blob(['x'], { type: 'image/png' }));
    if (expected.url) await expect(call).resolves.toBe(expected.url);
    else await expect(call).rejects.toThrow(expected.error);
    const [url, init] = fetch.mock.calls[0];
    expect(String(url)).toMatch(/\/api\/Storage\/upload$/);
    expect((init?.body as FormData).get('file')).toBeInstanceOf(Blob);
  });
});

describe('query strings', () => {
  it('searchProdutos sends desProduto with page 1 and 50 items', async () => {
    const fetch = stubFetch(() => ({ status: 200, body: { success: true, data: [{ codProduto: 1 }] } }));
    await expect(searchProdutos('cal')).resolves.toEqual([{ codProduto: 1 }]);
    const q = new URL(String(fetch.mock.calls[0][0])).searchParams;
    expect(Object.fromEntries(q)).toEqual({ pageNum: '1', itemsPerPage: '50', desProduto: 'cal' });
  });

  it('the price-table list sends the search both as defFilter and search, empty filters left out', async () => {
    const fetch = stubFetch(() => ({ status: 200, body: { success: true, data: [] } }));
    await getAllTabelaPrecos(2, 10, 'prem', 'desTabelacao asc', { flgTipo: 'A', isActive: '' });
    const q = new URL(String(fetch.mock.calls[0][0])).searchParams;
    expect(Object.fromEntries(q)).toEqual({
      pageNum: '2',
      itemsPerPage: '10',
      defFilter: 'prem',
      search: 'prem',
      newOrderBy: 'desTabelacao asc',
      flgTipo: 'A',
    });
  });
});

describe('price tables', () => {
  it('the table is read bare, not through the envelope', async () => {
    stubFetch(() => ({ status: 200, body: { codTabelacao: 3, desTabelacao: 'T', lstProdutos: [{ codProduto: 1 }] } }));
    await expect(getTabelaPrecoById(3)).resolves.toMatchObject({ codTabelacao: 3, lstProdutos: [{ codProduto: 1 }] });
  });

  it('a failed read becomes the fixed text; a refused price update keeps the service message', async () => {
    stubFetch(() => ({ status: 500, body: 'boom' }));
    await expect(getTabelaPrecoById(3)).rejects.toThrow('Falha ao buscar tabela de preço');
    stubFetch(() => ({ status: 200, body: { success: false, processMessage: 'Produto 9 não encontrado.' } }));
    await expect(updateProdutos(3, [])).rejects.toThrow('Produto 9 não encontrado.');
  });
});

describe('updateCliente', () => {
  it('every failure reads "Falha ao atualizar cliente", the server reason stays on cause', async () => {
    stubFetch(() => ({ status: 400, body: { success: false, processMessage: 'CPF inválido: confira os dígitos.' } }));
    const err = await updateCliente(1, {} as never).catch((e: Error) => e);
    expect((err as Error).message).toBe('Falha ao atualizar cliente');
    expect(((err as Error).cause as Error).message).toBe('CPF inválido: confira os dígitos.');
  });
});
