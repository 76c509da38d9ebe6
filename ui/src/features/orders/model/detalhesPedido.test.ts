import { describe, expect, it } from 'vitest';
import {
  alteracoesPendentes,
  contarPendencias,
  corposAlteracao,
  edicaoAposRecarga,
  edicaoInicial,
  lerValorPago,
  mensagemSucessoSalvar,
  pendenteParaCobranca,
  rotuloEndereco,
  sugerirValorPago,
  textoContagemAlteracoes,
  textoHorasDesde,
  textoPendencias,
  textoUsuariosEnvolvidos,
  tituloTimeline,
  validarEdicao,
  valorAlteracaoTexto,
  type EdicaoPedido,
} from './detalhesPedido';
import type { PedidoEntrega } from './pedido';

const retirada: PedidoEntrega[] = [{ flgTipoEntrega: 'R', codEndereco: null, observacao: '' }];
const emE = { flgSituacaoPedido: 'E', flgSituacaoPagamento: 'P' };

function edicao(over: Partial<EdicaoPedido> = {}, pedido = emE, entregas = retirada): EdicaoPedido {
  return { ...edicaoInicial(pedido, entregas), ...over };
}

describe('edit values after a reload', () => {
  it('never suggests the release again: a correction sends only what the clerk still has to do', () => {
    // The clerk took "Saída" back, changed the delivery (saved) and the payment (refused).
    const antes = edicao({
      novoStatus: '',
      novaForma: 'E',
      codEndereco: 3,
      novaSituacaoPagamento: 'C',
      valorPago: '999',
    });
    const entregue: PedidoEntrega[] = [{ flgTipoEntrega: 'E', codEndereco: 3, observacao: '' }];
    const depois = edicaoAposRecarga(antes, edicaoInicial(emE, entregue), { pagamento: 'recusado' }, 'E');
    expect(depois).toMatchObject({ novoStatus: '', novaForma: 'E', novaSituacaoPagamento: 'C', valorPago: '999' });
    expect(alteracoesPendentes(depois, emE, entregue)).toEqual({ status: false, entrega: false, pagamento: true });
  });

  it.each([
    ['kept while still allowed', 'S', 'E', {}, 'S'],
    ['dropped once the order left E', 'S', 'S', {}, ''],
    ['a failed status keeps what was typed', 'C', 'E', { status: 'x' }, 'C'],
    ['nothing chosen stays nothing', '', 'E', {}, ''],
  ])('the status choice is %s', (_n, escolhido, statusPedido, falhas, esperado) => {
    const atual = edicao({ novoStatus: escolhido, observacaoStatus: 'nota' });
    const nova = edicaoInicial({ flgSituacaoPedido: statusPedido, flgSituacaoPagamento: 'P' }, retirada);
    const r = edicaoAposRecarga(atual, nova, falhas, statusPedido);
    expect(r.novoStatus).toBe(esperado);
    expect(r.observacaoStatus).toBe(esperado ? 'nota' : '');
  });
});

describe('initial edit values', () => {
  it('an order in E opens with "Saída" chosen and counted as pending; S and C offer nothing', () => {
    const e = edicaoInicial(emE, retirada);
    expect(e).toMatchObject({
      novoStatus: 'S',
      novaForma: 'R',
      codEndereco: null,
      novaSituacaoPagamento: 'P',
      valorPago: '',
    });
    expect(alteracoesPendentes(e, emE, retirada)).toEqual({ status: true, entrega: false, pagamento: false });
    for (const status of ['S', 'C']) {
      const p = { flgSituacaoPedido: status, flgSituacaoPagamento: 'P' };
      const ini = edicaoInicial(p, retirada);
      expect(ini.novoStatus).toBe('');
      // Even a transition forced into the edit state is never pending from a final status.
      expect(alteracoesPendentes({ ...ini, novoStatus: 'C' }, p, retirada).status).toBe(false);
    }
  });

  it('takes delivery form, address and note from the current (first) delivery', () => {
    const entregas: PedidoEntrega[] = [
      { flgTipoEntrega: 'E', codEndereco: 7, observacao: 'portão azul' },
      { flgTipoEntrega: 'R', codEndereco: null },
    ];
    expect(edicaoInicial(emE, entregas)).toMatchObject({
      novaForma: 'E',
      codEndereco: 7,
      observacaoEntrega: 'portão azul',
    });
    expect(edicaoInicial(emE, [])).toMatchObject({ novaForma: '', codEndereco: null });
  });

  it.each([
    ['C', '', 35, '35,00'],
    ['I', '', 35, '35,00'],
    ['C', '10', 35, '10'],
    ['P', '', 35, ''],
    ['C', '', 0, ''],
  ])('situation %s with paid amount "%s" and pending %d suggests "%s"', (s, valor, pendente, esperado) => {
    const e = sugerirValorPago(edicao({ novaSituacaoPagamento: s, valorPago: valor }), {
      valorTotal: 50,
      valorPago: 15,
      valorPendente: pendente,
    });
    expect(e.valorPago).toBe(esperado);
  });
});

describe('pending changes', () => {
  const pagoC = { flgSituacaoPedido: 'S', flgSituacaoPagamento: 'C' };
  const casos: [string, Partial<EdicaoPedido>, typeof emE, PedidoEntrega[], [boolean, boolean, boolean]][] = [
    ['status to C', { novoStatus: 'C' }, emE, retirada, [true, false, false]],
    ['no status chosen', { novoStatus: '' }, emE, retirada, [false, false, false]],
    ['status not allowed (E to E)', { novoStatus: 'E' }, emE, retirada, [false, false, false]],
    ['same delivery form', { novoStatus: '', novaForma: 'R' }, emE, retirada, [false, false, false]],
    ['delivery R to E', { novoStatus: '', novaForma: 'E' }, emE, retirada, [false, true, false]],
    ['delivery chosen with no delivery record', { novoStatus: '', novaForma: 'R' }, emE, [], [false, true, false]],
    ['payment C', { novoStatus: '', novaSituacaoPagamento: 'C' }, emE, retirada, [false, false, true]],
    ['payment unchanged', { novoStatus: '', novaSituacaoPagamento: 'P' }, emE, retirada, [false, false, false]],
    ['payment back to P without amount', { novaSituacaoPagamento: 'P' }, pagoC, retirada, [false, false, false]],
    [
      'payment back to P with amount',
      { novaSituacaoPagamento: 'P', valorPago: '5' },
      pagoC,
      retirada,
      [false, false, true],
    ],
    ['all three', { novoStatus: 'S', novaForma: 'E', novaSituacaoPagamento: 'I' }, emE, retirada, [true, true, true]],
  ];
  it.each(casos)('%s', (_n, over, pedido, entregas, [status, entrega, pagamento]) => {
    const p = alteracoesPendentes(edicao(over, pedido, entregas), pedido, entregas);
    expect(p).toEqual({ status, entrega, pagamento });
    expect(contarPendencias(p)).toBe([status, entrega, pagamento].filter(Boolean).length);
  });

  it('counts in the footer text', () => {
    expect(textoPendencias(1)).toBe('1 alteração pendente');
    expect(textoPendencias(3)).toBe('3 alterações pendentes');
  });
});

describe('validation and update bodies', () => {
  const todos = { status: true, entrega: true, pagamento: true };
  it.each([
    [{ novoStatus: 'C', observacaoStatus: '   ' }, { observacaoStatus: 'Observação é obrigatória para cancelamento' }],
    [{ novoStatus: 'C', observacaoStatus: 'cliente desistiu' }, {}],
    [{ novaForma: 'E', codEndereco: null }, { codEndereco: 'Selecione um endereço para entrega' }],
    [{ novaSituacaoPagamento: 'C', valorPago: '' }, { valorPago: 'Informe o valor pago' }],
    [{ novaSituacaoPagamento: 'I', valorPago: '0' }, { valorPago: 'Informe o valor pago' }],
    [{ novaSituacaoPagamento: 'I', valorPago: 'abc' }, { valorPago: 'Valor inválido. Exemplo: 18,90' }],
    [{ novaSituacaoPagamento: 'C', valorPago: '1,5' }, {}],
    [{ novaSituacaoPagamento: 'P', valorPago: '' }, {}],
  ] as [Partial<EdicaoPedido>, object][])('%o gives %o', (over, esperado) => {
    expect(validarEdicao(edicao({ novaForma: 'R', novaSituacaoPagamento: 'P', ...over }), todos)).toEqual(esperado);
  });

  it('validates only what is pending', () => {
    const e = edicao({ novoStatus: 'C', novaForma: 'E', novaSituacaoPagamento: 'C' });
    expect(validarEdicao(e, { status: false, entrega: false, pagamento: false })).toEqual({});
  });

  it('builds the bodies of the pending changes only, trimmed, empty texts left out', () => {
    const e = edicao({
      novoStatus: 'C',
      observacaoStatus: '  desistiu  ',
      novaForma: 'E',
      codEndereco: 9,
      observacaoEntrega: '  ',
      novaSituacaoPagamento: 'C',
      valorPago: '1.234,5',
      comprovante: ' PIX 14:30 ',
    });
    expect(corposAlteracao(e, todos)).toEqual({
      status: { novoStatus: 'C', observacao: 'desistiu' },
      entrega: { novaForma: 'E', codEndereco: 9 },
      pagamento: { novoStatus: 'C', valorPago: 1234.5, comprovantePagamento: 'PIX 14:30' },
    });
    expect(corposAlteracao({ ...e, novaForma: 'R' }, { status: false, entrega: true, pagamento: false })).toEqual({
      entrega: { novaForma: 'R', codEndereco: null },
    });
    expect(
      corposAlteracao(
        { ...e, novaSituacaoPagamento: 'P', valorPago: '' },
        { status: false, entrega: false, pagamento: true },
      ),
    ).toEqual({
      pagamento: { novoStatus: 'P', comprovantePagamento: 'PIX 14:30' },
    });
  });

  it('reads amounts typed with a comma', () => {
    expect(lerValorPago('1.234,50')).toBe(1234.5);
    expect(lerValorPago('1,5')).toBe(1.5);
    expect(lerValorPago('12.5')).toBe(12.5);
    expect(lerValorPago('')).toBeUndefined();
    expect(lerValorPago('1,2,3')).toBeNull();
  });

  it('success text: the one answer, or the count', () => {
    expect(mensagemSucessoSalvar(['Status atualizado com sucesso'])).toBe('Status atualizado com sucesso');
    expect(mensagemSucessoSalvar(['a', 'b', 'c'])).toBe('3 alterações salvas com sucesso');
  });

  it.each([
    ['I', 100, { valorTotal: 100, valorPago: 40, valorPendente: 60 }, 60],
    ['I', 100, { valorTotal: 100, valorPago: 100, valorPendente: 0 }, undefined],
    ['I', 100, undefined, undefined],
    ['P', 100, undefined, 100],
    ['P', 0, undefined, undefined],
  ] as const)('charge of a %s order of %d with summary %o hands %s', (s, total, resumo, esperado) => {
    expect(pendenteParaCobranca(s, total, resumo)).toBe(esperado);
  });
});

describe('timeline and history texts', () => {
  it.each([
    [30, 'há 1 dia'],
    [5.7, 'há 5 horas'],
    [0.4, 'há menos de 1 hora'],
    [1, 'há 1 hora'],
    [23.99, 'há 23 horas'],
    [24, 'há 1 dia'],
    [72.5, 'há 3 dias'],
    [0, 'há menos de 1 hora'],
    [-1, ''],
  ])('%d hours ago reads "%s"', (h, texto) => {
    expect(textoHorasDesde(h)).toBe(texto);
  });

  it.each([
    [[], ''],
    [['Ana'], 'Ana'],
    [['Ana', 'Bia'], '2 usuários envolvidos (Ana, Bia)'],
    [['Ana', 'Bia', 'Caio'], '3 usuários envolvidos (Ana, Bia...)'],
  ])('users %o read "%s"', (u, texto) => {
    expect(textoUsuariosEnvolvidos(u)).toBe(texto);
  });

  it.each([
    [{ tipoAlteracao: 'STATUS_PEDIDO' }, 'Status do Pedido'],
    [{ tipoAlteracao: 'STATUS_PAGAMENTO', descricaoTipo: 'x' }, 'Situação de Pagamento'],
    [{ tipoAlteracao: 'STATUS_FORMA_ENTREGA' }, 'Forma de Entrega'],
    [{ tipoAlteracao: 'VALOR_TOTAL' }, 'Valor Total'],
    [{ tipoAlteracao: 'OBS', descricaoTipo: 'Observação' }, 'Observação'],
    [{ tipoAlteracao: 'OBS' }, 'OBS'],
  ])('title of %o is "%s"', (t, titulo) => {
    expect(tituloTimeline(t)).toBe(titulo);
  });

  it.each([
    ['STATUS_PEDIDO', 'S', 'Saída'],
    ['STATUS_PEDIDO', 'X', 'X'],
    ['STATUS_PAGAMENTO', 'I', 'Incompleto'],
    ['STATUS_FORMA_ENTREGA', 'E', 'Entrega'],
    ['VALOR_TOTAL', '1234.5', 'R$\u00a01.234,50'],
    ['VALOR_TOTAL', 'n/d', 'n/d'],
    ['OUTRO', 'qualquer', 'qualquer'],
  ])('%s value %s reads "%s"', (tipo, valor, texto) => {
    expect(valorAlteracaoTexto(tipo, valor)).toBe(texto);
  });

  it('counts changes', () => {
    expect(textoContagemAlteracoes(1)).toBe('1 alteração');
    expect(textoContagemAlteracoes(4)).toBe('4 alterações');
  });

  it('labels an address with the default star', () => {
    expect(
      rotuloEndereco({
        codEndereco: 1,
        logradouro: 'Rua A',
        numero: '10',
        bairro: 'Centro',
        cidade: 'Recife',
        uf: 'PE',
        flgEnderecoPadrao: 'Y',
      }),
    ).toBe('★ Rua A, 10 - Centro - Recife/PE');
  });
});
