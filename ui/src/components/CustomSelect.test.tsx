import { describe, expect, it } from 'vitest';
import { useState } from 'react';
import { render, screen } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { CustomSelect, computeListPlacement } from './CustomSelect';
import { Dialog } from './Dialog';

const viewport = { width: 1280, height: 800 };
const button = (top: number, left = 100, width = 200) => ({ top, bottom: top + 44, left, width });

describe('CustomSelect placement', () => {
  it.each([
    ['3 options below', button(100), 3, undefined, { height: 120, upwards: false, top: 148, left: 100, width: 200 }],
    ['10 options are capped at 240', button(100), 10, undefined, { height: 240, upwards: false }],
    [
      'no room below and more above opens upwards',
      button(700),
      5,
      undefined,
      { height: 200, upwards: true, top: 700 - 4 - 200 },
    ],
    [
      'no room either way but more below stays below',
      button(380, 100),
      10,
      { ...viewport, height: 700 },
      { upwards: false },
    ],
    ['kept 8 px inside the right edge of the window', button(100, 1200, 200), 3, undefined, { left: 1280 - 8 - 200 }],
    ['kept 8 px inside the left edge of the window', button(100, -50, 200), 3, undefined, { left: 8 }],
  ])('%s', (_n, b, count, vp, expected) => {
    expect(computeListPlacement(b, count, vp ?? viewport)).toMatchObject(expected);
  });

  it('inside a bounding area: no wider than it and moved into it', () => {
    expect(computeListPlacement(button(100, 550, 300), 3, viewport, { left: 400, width: 250 })).toMatchObject({
      width: 250,
      left: 400,
    });
    expect(computeListPlacement(button(100, 300, 200), 3, viewport, { left: 400, width: 500 })).toMatchObject({
      width: 200,
      left: 400,
    });
  });
});

function Controlled({ initial }: { initial?: string }) {
  const [value, setValue] = useState(initial);
  return (
    <>
      <CustomSelect
        aria-label="cor"
        value={value}
        onChange={setValue}
        options={[
          { value: 'a', label: 'Azul' },
          { value: 'b', label: 'Branco' },
          { value: 'c', label: 'Cinza' },
        ]}
      />
      <output data-testid="v">{value ?? ''}</output>
    </>
  );
}

describe('CustomSelect keyboard and choice', () => {
  it('arrows pick without opening, stopping at the ends; no value takes the first', async () => {
    render(<Controlled />);
    const btn = screen.getByRole('combobox', { name: 'cor' });
    expect(btn).toHaveTextContent('Selecione uma opção');
    btn.focus();
    await userEvent.keyboard('{ArrowUp}');
    expect(screen.getByTestId('v')).toHaveTextContent('a');
    await userEvent.keyboard('{ArrowDown}{ArrowDown}{ArrowDown}');
    expect(screen.getByTestId('v')).toHaveTextContent('c');
    expect(screen.queryByRole('listbox')).toBeNull();
  });

  it('a click opens the list; choosing closes it and returns focus; Esc closes too', async () => {
    render(<Controlled initial="a" />);
    const btn = screen.getByRole('combobox', { name: 'cor' });
    await userEvent.click(btn);
    expect(screen.getByRole('option', { name: /Azul/ })).toHaveAttribute('aria-selected', 'true');
    await userEvent.click(screen.getByRole('option', { name: 'Branco' }));
    expect(screen.queryByRole('listbox')).toBeNull();
    expect(screen.getByTestId('v')).toHaveTextContent('b');
    expect(btn).toHaveFocus();
    await userEvent.click(btn);
    await userEvent.keyboard('{Escape}');
    expect(screen.queryByRole('listbox')).toBeNull();
    expect(btn).toHaveFocus();
  });
});

describe('CustomSelect inside a dialog', () => {
  function InDialog() {
    const [v, setV] = useState('');
    const [open, setOpen] = useState(true);
    return (
      <Dialog open={open} onClose={() => setOpen(false)} title="Editar">
        <CustomSelect
          aria-label="cor"
          value={v}
          onChange={setV}
          options={[
            { value: 'a', label: 'Azul' },
            { value: 'b', label: 'Branco' },
          ]}
        />
        <span data-testid="v">{v}</span>
      </Dialog>
    );
  }

  it('draws its list in the dialog, takes a click, and Escape closes only the list', async () => {
    render(<InDialog />);
    await userEvent.click(screen.getByRole('combobox', { name: 'cor' }));
    expect(screen.getByRole('dialog')).toContainElement(screen.getByRole('listbox'));
    await userEvent.click(screen.getByRole('option', { name: 'Branco' }));
    expect(screen.getByTestId('v')).toHaveTextContent('b');
    await userEvent.click(screen.getByRole('combobox', { name: 'cor' }));
    await userEvent.keyboard('{Escape}');
    expect(screen.queryByRole('listbox')).toBeNull();
    expect(screen.getByRole('dialog')).toBeInTheDocument();
  });
});
