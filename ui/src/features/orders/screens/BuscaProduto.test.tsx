import { describe, expect, it, vi } from 'vitest';
import { createRef } from 'react';
import { render, screen } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { BuscaProduto } from './BuscaProduto';

// jsdom lays nothing out.
Element.prototype.scrollIntoView = () => {};

const tabela = [
  { codProduto: 12, desProduto: 'Calça Jeans', precoTabelacao: 16.5, precoPadrao: 18 },
  { codProduto: 1, desProduto: 'Camisa Social', precoTabelacao: 0, precoPadrao: 12.5 },
  { codProduto: 3, desProduto: 'Edredom', precoTabelacao: null, precoPadrao: 45 },
];

function montar() {
  const onAdicionar = vi.fn();
  const ref = createRef<HTMLInputElement>();
  render(
    <BuscaProduto
      ref={ref}
      produtosTabela={tabela}
      disabled={false}
      precoDe={() => 0}
      onAdicionar={onAdicionar}
      onErro={vi.fn()}
    />,
  );
  return { onAdicionar, campo: screen.getByLabelText('Buscar produto') };
}
const linhas = () => screen.queryAllByRole('option').map((o) => o.textContent);

describe('local product search over the loaded table', () => {
  it('filters by name or exact key, prices by the table (0 counts, null falls back), Enter adds the highlight', async () => {
    const u = userEvent.setup();
    const { onAdicionar, campo } = montar();
    await u.click(campo);
    expect(linhas()).toHaveLength(3);
    await u.type(campo, 'ca');
    expect(linhas()).toEqual(['#12Calça JeansR$\u00a016,50Enter', '#1Camisa SocialR$\u00a00,00']);
    await u.keyboard('{ArrowDown}{ArrowDown}{Enter}');
    expect(onAdicionar).toHaveBeenLastCalledWith({ codProduto: 1, desProduto: 'Camisa Social', preco: 0 });
    // After a line the cart stays in view: no list until typing or Down.
    expect(campo).toHaveValue('');
    expect(linhas()).toHaveLength(0);
    await u.type(campo, '3');
    expect(linhas()).toEqual(['#3EdredomR$\u00a045,00Enter']);
    await u.keyboard('{Escape}');
    expect(campo).toHaveValue('');
    await u.keyboard('{ArrowDown}');
    expect(linhas()).toHaveLength(3);
  });
});
