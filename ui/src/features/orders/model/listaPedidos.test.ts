import { describe, expect, it } from 'vitest';
import { filtrosPedidos, podeCobrarPedido, textoBuscaPedidos } from './listaPedidos';

describe('orders list rules', () => {
  it.each([
    ['#9', '9'],
    [' # 1523 ', '1523'],
    ['9', '9'],
    ['#ana', '#ana'],
    ['', ''],
  ])('the search %j goes out as %j', (texto, enviado) => expect(textoBuscaPedidos(texto)).toBe(enviado));

  it('sends only the filters that are set, in their fixed order; search and unknown keys stay out', () => {
    expect(filtrosPedidos({ search: 'ana', flgFormaEntrega: 'E', flgSituacaoPedido: 'S', outro: 'x' })).toEqual({
      flgSituacaoPedido: 'S',
      flgFormaEntrega: 'E',
    });
    expect(
      Object.keys(filtrosPedidos({ flgFormaEntrega: 'R', flgSituacaoPagamento: 'I', flgSituacaoPedido: 'E' })),
    ).toEqual(['flgSituacaoPedido', 'flgSituacaoPagamento', 'flgFormaEntrega']);
    expect(filtrosPedidos({ flgSituacaoPedido: undefined, flgSituacaoPagamento: '' })).toEqual({});
  });

  it.each([
    ['E', 'P', true],
    ['S', 'I', true],
    ['E', 'C', false],
    ['C', 'P', false],
    ['E', undefined, false],
  ])('order %s with payment %s can be charged: %s', (status, pagamento, esperado) => {
    expect(podeCobrarPedido({ flgSituacaoPedido: status, flgSituacaoPagamento: pagamento })).toBe(esperado);
  });
});
