import { describe, expect, it } from 'vitest';
import {
  dadosRecibo,
  documentoTomador,
  formatarCnpj,
  formatarCpf,
  montarDocumentoRecibo,
  servicoLinhaRecibo,
  totalRecibo,
} from './recibo';
import { formatRolRecibo, type Pedido } from './pedido';

const pedido: Pedido = {
  rol: 42,
  codCliente: 3,
  nomeCliente: 'Maria <b>Souza</b>',
  cliente: { codCliente: 3, cpf: '12345678909', cnpj: '', celular: '(81) 99999-0000', telefone: '(81) 3333-0000' },
  valorTotal: 0,
  dtaEmissao: '2025-03-10T12:05:00Z',
  dtaPrazo: null,
  flgSituacaoPedido: 'E',
  flgSituacaoPagamento: 'P',
  flgFormaEntrega: 'R',
  lstProdutos: [
    { codProduto: 5, desProduto: 'Camisa', cor: 'AZUL_CLARO', marca: 'Hering', flgTipoServico: 'LS', preco: 12.5 },
    { codProduto: 0, peso: 2.5, precoKg: 8, preco: 20, flgTipoServico: 'LS' },
    { codProduto: 6, nome: 'Calça', cor: 'PRETO', flgTipoServico: 'SE', desFlgTipoServico: 'Seco especial', preco: 30 },
  ],
};

describe('receipt values', () => {
  it.each([
    [42, '#000042'],
    [1523, '#001523'],
    [1234567, '#1234567'],
  ])('ROL %d prints as %s', (rol, texto) => {
    expect(formatRolRecibo(rol)).toBe(texto);
  });

  it.each([
    [formatarCnpj, '11222333000181', '11.222.333/0001-81'],
    [formatarCnpj, '11.222.333/0001-81', '11.222.333/0001-81'],
    [formatarCnpj, '1122233300018', '1122233300018'],
    [formatarCpf, '12345678909', '123.456.789-09'],
    [formatarCpf, '1234567890', '1234567890'],
  ])('%o formats %s as %s', (f, entrada, saida) => {
    expect(f(entrada)).toBe(saida);
  });

  it.each([
    [{ cpf: '12345678909', cnpj: '11222333000181' }, 'CNPJ: 11.222.333/0001-81'],
    [{ cpf: '12345678909', cnpj: '' }, 'CPF: 123.456.789-09'],
    [{ cpf: '', cnpj: '  ' }, null],
    [undefined, null],
  ])('customer %o shows %s', (c, texto) => {
    expect(documentoTomador(c)).toBe(texto);
  });

  it('describes product lines and weight lots', () => {
    expect(servicoLinhaRecibo(pedido.lstProdutos![0])).toBe('Lavagem Simples (ou Água)');
    // The service's own unaccented name gives way to the receipt's spelling.
    expect(
      servicoLinhaRecibo({ codProduto: 5, flgTipoServico: 'LS', desFlgTipoServico: 'Lavagem Simples (ou Agua)' }),
    ).toBe('Lavagem Simples (ou Água)');
    expect(servicoLinhaRecibo(pedido.lstProdutos![1])).toBe('2,500 kg @ R$\u00a08,00/kg');
    expect(servicoLinhaRecibo({ codProduto: 0 })).toBe('?kg');
    expect(servicoLinhaRecibo(pedido.lstProdutos![2])).toBe('Seco especial');
  });

  it('gathers the receipt: company fallbacks, mobile before telephone, total from the lines when none', () => {
    const d = dadosRecibo(pedido, {
      nome: 'Bolha',
      cnpj: '11222333000181',
      endereco: 'Rua B, 1',
      cidade: 'Recife',
      uf: 'PE',
      telefone: '8130',
      email: 'a@b.com',
    });
    expect(d.rol).toBe('#000042');
    expect(d.empresa).toEqual({
      nome: 'BOLHA',
      linhas: ['CNPJ: 11.222.333/0001-81', 'Rua B, 1 - Recife - PE', 'Tel: 8130 | a@b.com'],
    });
    expect(d.tomador).toEqual({
      nome: 'Maria <b>Souza</b>',
      documento: 'CPF: 123.456.789-09',
      telefone: 'Tel: (81) 99999-0000',
    });
    expect(d.prazo).toBe('—');
    expect(d.linhas.map((l) => [l.descricao, l.detalhe])).toEqual([
      ['Camisa', 'Azul Claro • Marca: Hering • Lavagem Simples (ou Água)'],
      ['Serviço', '2,500 kg @ R$\u00a08,00/kg'],
      ['Calça', 'Preto • Seco especial'],
    ]);
    expect(d.total).toBe('R$\u00a062,50');
    expect([d.situacao, d.pagamento, d.entrega]).toEqual(['Estoque', 'Pendente', 'Retirada']);
    expect(dadosRecibo(pedido, null).empresa).toEqual({ nome: 'LAVANDERIA', linhas: [] });
    expect(dadosRecibo(pedido, { email: 'a@b.com' }, false).empresa.linhas).toEqual([]);
    expect(totalRecibo({ valorTotal: 0, valor: 9 })).toBe(9);
  });

  it('puts every value into the document as plain text, never as markup', () => {
    const doc = document.implementation.createHTMLDocument('');
    const hostil = {
      ...pedido,
      lstProdutos: [{ codProduto: 1, desProduto: '<img src=x onerror="alert(1)">', preco: 1 }],
    };
    montarDocumentoRecibo(doc, hostil, { nome: '<script>alert(2)</script>' });
    expect(doc.querySelector('img')).toBeNull();
    expect(doc.querySelector('body script')).toBeNull();
    expect(doc.querySelector('b')?.textContent).toBe('Nº ROL:');
    const texto = doc.body.textContent ?? '';
    expect(texto).toContain('<img src=x onerror="alert(1)">');
    expect(texto).toContain('<SCRIPT>ALERT(2)</SCRIPT>');
    expect(texto).toContain('Maria <b>Souza</b>');
    expect(texto).toContain('#000042');
    expect(texto).toContain('TOTAL A PAGAR:');
    expect(doc.title).toBe('Comprovante de Serviço - ROL #42');
    expect(doc.head.querySelector('style')?.textContent).toContain('size: 80mm 297mm');
  });
});
