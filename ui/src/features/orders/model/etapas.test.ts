import { describe, expect, it } from 'vitest';
import { getEtapaLabel, getProximaEtapa, getVerboAcaoEtapa, proximaEtapaDaLinha } from './etapas';
import {
  getCorSwatch,
  getProximaCor,
  getSituacaoPedidoLabel,
  getTipoServicoLabel,
  labelCodigo,
  SITUACAO_PAGAMENTO_LABELS,
} from './codigos';
import { formatItem, formatRolRecibo, nomeClientePedido, numeroItem, valorTotalPedido } from './pedido';

describe('stage flows', () => {
  it.each([
    ['LS', 'R', 'L'],
    ['LS', 'L', 'S'],
    ['LS', 'S', 'P'],
    ['SE', 'L', 'P'],
    ['AP', 'R', 'A'],
    ['AP', 'L', null], // L is not in the AP flow
    ['LP', 'A', 'P'],
    ['LP', 'P', null],
    ['SE', 'P', null],
    ['XX', 'R', null], // unknown service
    ['LS', 'Z', null],
  ])('%s at %s → %s', (servico, etapa, proxima) => {
    expect(getProximaEtapa(servico, etapa)).toBe(proxima);
  });

  it('applies LS and R to a line without service or stage', () => {
    expect(proximaEtapaDaLinha({})).toBe('L');
    expect(proximaEtapaDaLinha({ flgTipoServico: 'LP', flgEtapa: 'A' })).toBe('P');
    expect(proximaEtapaDaLinha({ flgTipoServico: 'SE', flgEtapa: 'S' })).toBeNull();
  });

  it.each([
    ['R', 'pt', 'Recebido'],
    ['A', 'pt', 'Passando'],
    ['P', 'en', 'Ready'],
    ['X', 'pt', 'X'],
    ['L', 'de', 'L'],
    ['toString', 'pt', 'toString'],
  ])('label of %s in %s is %s', (codigo, idioma, label) => {
    expect(getEtapaLabel(codigo, idioma)).toBe(label);
  });

  it.each([
    ['L', 'Lavar'],
    ['S', 'Secar'],
    ['A', 'Passar'],
    ['P', 'Finalizar'],
    ['R', 'Avançar'],
    ['Q', 'Avançar'],
  ])('verb of %s is %s', (etapa, verbo) => expect(getVerboAcaoEtapa(etapa)).toBe(verbo));
});

describe('code labels and order helpers', () => {
  it('missing → "—", unknown → description, else the code', () => {
    expect(getSituacaoPedidoLabel('S')).toBe('Saída');
    expect(getSituacaoPedidoLabel(undefined)).toBe('—');
    expect(getSituacaoPedidoLabel('X', 'Outro')).toBe('Outro');
    expect(labelCodigo(SITUACAO_PAGAMENTO_LABELS, 'Z')).toBe('Z');
    expect(getTipoServicoLabel('LS')).toBe('Lavagem Simples (ou Agua)');
    expect(getTipoServicoLabel('LS', undefined, true)).toBe('Lavagem Simples (ou Água)');
    expect(getTipoServicoLabel('SE', 'Seco especial')).toBe('Seco especial');
  });

  it('colours keep their order; unknown swatch is #999', () => {
    expect(getProximaCor('BRANCO')).toBe('PRETO');
    expect(getProximaCor('OUTRA')).toBe('BRANCO');
    expect(getCorSwatch('NEON')).toBe('#999');
  });

  it('order fields with their fallbacks', () => {
    expect(nomeClientePedido({ cliente: { codCliente: 1, nome: 'Ana' } })).toBe('Ana');
    expect(nomeClientePedido({}, 'Cliente')).toBe('Cliente');
    expect(valorTotalPedido({ valorTotal: 0, valor: 12.5 })).toBe(12.5);
    expect(numeroItem({}, 1)).toBe(2);
    expect([3, 12, 105].map(formatItem)).toEqual(['03', '12', '105']);
    expect(formatRolRecibo(1523)).toBe('#001523');
  });
});
