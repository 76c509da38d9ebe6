import { afterEach, describe, expect, it, vi } from 'vitest';
import { useState } from 'react';
import { act, render, screen, waitFor } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { adiarTecla, limparFilaTeclas, segurarTeclas, teclasPendentes } from './filaTeclas';

afterEach(() => limparFilaTeclas());

const esperar = (ms: number) => act(() => new Promise((r) => setTimeout(r, ms)));

function Balcao({ onEnter, onBotao }: { onEnter: (texto: string) => void; onBotao: () => void }) {
  const [texto, setTexto] = useState('');
  return (
    <>
      <input
        aria-label="campo"
        value={texto}
        onChange={(e) => setTexto(e.target.value)}
        onKeyDown={(e) => {
          if (e.key === 'Enter') onEnter(texto);
        }}
      />
      <button type="button" onClick={onBotao}>
        Cobrar
      </button>
    </>
  );
}

describe('filaTeclas', () => {
  it('holds the keys and plays them back in order to what has the focus when let go', async () => {
    const onEnter = vi.fn();
    const onBotao = vi.fn();
    render(<Balcao onEnter={onEnter} onBotao={onBotao} />);
    const campo = screen.getByLabelText('campo');
    campo.focus();
    const soltar = segurarTeclas();
    await userEvent.keyboard('12{Enter}3');
    expect(campo).toHaveValue('');
    expect(onEnter).not.toHaveBeenCalled();
    expect(teclasPendentes()).toBe(true);
    soltar();
    await waitFor(() => expect(teclasPendentes()).toBe(false));
    expect(onEnter).toHaveBeenCalledWith('12');
    expect(campo).toHaveValue('123');
    // Enter on a focused button clicks it, as a real key would.
    screen.getByRole('button', { name: 'Cobrar' }).focus();
    const outra = segurarTeclas();
    await userEvent.keyboard('{Enter}');
    expect(onBotao).not.toHaveBeenCalled();
    outra();
    await waitFor(() => expect(onBotao).toHaveBeenCalledTimes(1));
  });

  it('nests holds, and a key put off during play-back stays ahead of the keys after it', async () => {
    const vistos: string[] = [];
    let reter = true;
    let soltarInterno: (() => void) | null = null;
    function Busca() {
      return (
        <input
          aria-label="busca"
          onKeyDown={(e) => {
            if (e.key === 'Enter' && reter) {
              reter = false;
              soltarInterno = segurarTeclas();
              adiarTecla(e);
              return;
            }
            vistos.push(e.key);
          }}
        />
      );
    }
    render(<Busca />);
    screen.getByLabelText('busca').focus();
    const a = segurarTeclas();
    const b = segurarTeclas();
    await userEvent.keyboard('{Enter}x');
    a();
    await esperar(50);
    expect(vistos).toEqual([]);
    b();
    await esperar(50);
    // The Enter was put off again by the field: nothing after it may overtake it.
    expect(vistos).toEqual([]);
    soltarInterno!();
    await waitFor(() => expect(vistos).toEqual(['Enter', 'x']));
  });
});
