import { describe, expect, it, vi } from 'vitest';
import { useState } from 'react';
import { render, screen } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { CampoValor } from './CampoValor';

/** A form that holds what the field reports and a "send" button that refuses an unreadable value. */
function Form({ inicial, enviar, casas }: { inicial?: number; enviar: (v: number) => void; casas?: number }) {
  const [valor, setValor] = useState<number | null | undefined>(inicial);
  return (
    <>
      <label htmlFor="v">Valor</label>
      <CampoValor id="v" prefixo="R$" casas={casas} value={valor} onChange={(v) => setValor(v)} />
      <button type="button" onClick={() => setValor(80)}>
        Sugerir
      </button>
      <button
        type="button"
        disabled={typeof valor !== 'number'}
        onClick={() => typeof valor === 'number' && enviar(valor)}
      >
        Enviar
      </button>
      <output>{String(valor)}</output>
    </>
  );
}

describe('the amount field', () => {
  it('is a decimal text field, never a number field', () => {
    render(<Form enviar={vi.fn()} />);
    const campo = screen.getByLabelText('Valor');
    expect(campo).toHaveAttribute('type', 'text');
    expect(campo).toHaveAttribute('inputmode', 'decimal');
  });

  it.each([
    ['18,90', 18.9, '18,90'],
    ['18,9', 18.9, '18,90'],
    ['1.234,56', 1234.56, '1.234,56'],
    ['1234,56', 1234.56, '1.234,56'],
    ['18.90', 18.9, '18,90'],
  ])('"%s" is sent as %s and shown as "%s" after leaving', async (digitado, valor, mostrado) => {
    const enviar = vi.fn();
    render(<Form enviar={enviar} />);
    const campo = screen.getByLabelText('Valor');
    await userEvent.type(campo, digitado);
    await userEvent.click(screen.getByRole('button', { name: 'Enviar' }));
    expect(enviar).toHaveBeenCalledWith(valor);
    expect(campo).toHaveValue(mostrado);
  });

  it.each([
    ['abc', 'Valor inválido. Exemplo: 18,90'],
    ['1,2,3', 'Valor inválido. Exemplo: 18,90'],
    ['-5', 'O valor não pode ser negativo'],
    ['18,905', 'Use no máximo 2 casas decimais'],
  ])('"%s" is refused on the field and nothing can be sent', async (digitado, mensagem) => {
    const enviar = vi.fn();
    render(<Form inicial={10} enviar={enviar} />);
    const campo = screen.getByLabelText('Valor');
    await userEvent.clear(campo);
    await userEvent.type(campo, digitado);
    await userEvent.tab();
    expect(campo).toHaveValue(digitado);
    expect(campo).toHaveAttribute('aria-invalid', 'true');
    expect(campo).toHaveAccessibleDescription(mensagem);
    expect(screen.getByRole('status', { hidden: true }).textContent).toBe('null');
    expect(screen.getByRole('button', { name: 'Enviar' })).toBeDisabled();
    expect(enviar).not.toHaveBeenCalled();
  });

  it('a value set from outside replaces the typed text; weights keep three decimals', async () => {
    render(<Form enviar={vi.fn()} casas={3} />);
    const campo = screen.getByLabelText('Valor');
    await userEvent.type(campo, 'x');
    expect(campo).toHaveAttribute('aria-invalid', 'true');
    await userEvent.click(screen.getByRole('button', { name: 'Sugerir' }));
    expect(campo).toHaveValue('80,000');
    expect(campo).not.toHaveAttribute('aria-invalid');
    await userEvent.clear(campo);
    await userEvent.type(campo, '2,5');
    await userEvent.tab();
    expect(campo).toHaveValue('2,500');
  });
});
