import { afterEach, describe, expect, it } from 'vitest';
import {
  CHAVE_DRAFT_ID,
  CHAVE_DRAFT_LOCAL,
  esquecerTudo,
  guardarChave,
  gravarPayloadLocal,
  lerChaveGuardada,
  lerCookieDraft,
  lerPayloadGuardado,
  removerChave,
} from './pedidoDraftService';

afterEach(() => {
  localStorage.clear();
  document.cookie = 'pedido_draft_id=; Path=/; Max-Age=0';
});

describe('stored draft identity and local payload', () => {
  it('the key goes to both stores; the cookie copy wins over "pedidoDraftId"', () => {
    guardarChave(41);
    expect([localStorage.getItem(CHAVE_DRAFT_ID), lerCookieDraft()]).toEqual(['41', '41']);
    localStorage.setItem(CHAVE_DRAFT_ID, '99');
    expect(lerChaveGuardada()).toBe(41);
    removerChave();
    expect([localStorage.getItem(CHAVE_DRAFT_ID), lerCookieDraft() || null, lerChaveGuardada()]).toEqual([
      null,
      null,
      null,
    ]);
    localStorage.setItem(CHAVE_DRAFT_ID, '7');
    expect(lerChaveGuardada()).toBe(7);
  });

  it('a payload that cannot be read, or holds nothing, is removed; a good one stays until forgotten', () => {
    localStorage.setItem(CHAVE_DRAFT_LOCAL, '{não é json');
    expect(lerPayloadGuardado()).toBeNull();
    expect(localStorage.getItem(CHAVE_DRAFT_LOCAL)).toBeNull();
    gravarPayloadLocal({ produtos: [] });
    expect(lerPayloadGuardado()).toBeNull();
    expect(localStorage.getItem(CHAVE_DRAFT_LOCAL)).toBeNull();
    gravarPayloadLocal({ codCliente: 3, produtos: [], salvoEm: '2026-03-08T10:00:00.000Z' });
    guardarChave(5);
    expect(lerPayloadGuardado()).toMatchObject({ codCliente: 3, salvoEm: '2026-03-08T10:00:00.000Z' });
    esquecerTudo();
    expect([localStorage.getItem(CHAVE_DRAFT_LOCAL), lerChaveGuardada()]).toEqual([null, null]);
  });
});
