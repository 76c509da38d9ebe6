import { afterEach, describe, expect, it, vi } from 'vitest';

const w = window as unknown as { __TIDEWELL__?: unknown };

afterEach(() => {
  delete w.__TIDEWELL__;
  vi.resetModules();
});

describe('the server address the host hands over', () => {
  it.each([
    ['http://127.0.0.1:5099/', 'http://127.0.0.1:5099'],
    ['https://lavanderia.exemplo.com.br', 'https://lavanderia.exemplo.com.br'],
    ['', null],
    ['javascript:alert(1)', null],
    [42, null],
  ])('%s becomes the active BASE_URL %s (else the build default)', async (servidor, esperado) => {
    w.__TIDEWELL__ = { invoke: vi.fn(), config: { servidor } };
    const { API_CONFIG, ENVIRONMENTS } = await import('./config');
    if (esperado) {
      expect(API_CONFIG.BASE_URL).toBe(esperado);
      expect(ENVIRONMENTS.production.BASE_URL).toBe(esperado);
    } else {
      expect(API_CONFIG.BASE_URL).not.toBe(servidor);
      expect(API_CONFIG.BASE_URL).toMatch(/^https?:\/\//);
    }
  });

  it('in a plain browser there is no host: the build default and no host printing', async () => {
    const { API_CONFIG } = await import('./config');
    const { imprimirNoHost, temHost } = await import('./hostBridge');
    expect(temHost()).toBe(false);
    expect(API_CONFIG.BASE_URL).toMatch(/^https?:\/\//);
    await expect(
      imprimirNoHost({ documento: 'recibo', titulo: 't', html: 'x', larguraMm: 80, alturaMm: 100, paginas: 1 }),
    ).resolves.toBeNull();
  });

  it('an answer the page does not know is a failure with the generic message', async () => {
    w.__TIDEWELL__ = { invoke: vi.fn(async () => ({ situacao: 'outra' })) };
    const { imprimirNoHost } = await import('./hostBridge');
    await expect(
      imprimirNoHost({ documento: 'recibo', titulo: 't', html: 'x', larguraMm: 80, alturaMm: 100, paginas: 1 }),
    ).resolves.toEqual({ situacao: 'falha', mensagem: 'Erro ao imprimir. Tente novamente.', oferecerDialogo: false });
  });
});

describe('the document handed to the host', () => {
  it('keeps the rendering mode it was measured in', async () => {
    const { htmlDoDocumento } = await import('./hostBridge');
    const quirks = new DOMParser().parseFromString('<html><body>recibo</body></html>', 'text/html');
    const padrao = new DOMParser().parseFromString('<!DOCTYPE html><html><body>etiquetas</body></html>', 'text/html');
    expect(htmlDoDocumento(quirks)).toMatch(/^<html>/);
    expect(htmlDoDocumento(padrao)).toMatch(/^<!DOCTYPE html>\n<html>/);
  });
});
