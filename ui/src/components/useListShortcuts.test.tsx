import { describe, expect, it, vi } from 'vitest';
import { useState } from 'react';
import { render, screen } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { useListShortcuts, type ListShortcutOptions } from './useListShortcuts';
import { CustomSelect } from './CustomSelect';

function Harness(props: Omit<ListShortcutOptions, 'focusedIndex' | 'setFocusedIndex'> & { start?: number }) {
  const [focus, setFocus] = useState(props.start ?? 0);
  useListShortcuts({ ...props, focusedIndex: focus, setFocusedIndex: setFocus });
  return (
    <>
      <output data-testid="focus">{focus}</output>
      <input aria-label="busca" />
    </>
  );
}

const focusOf = () => Number(screen.getByTestId('focus').textContent);

describe('useListShortcuts', () => {
  it.each([
    ['down moves one row', 5, 0, '{ArrowDown}', 1],
    ['down on the last row stays', 3, 2, '{ArrowDown}', 2],
    ['up on the first row stays', 3, 0, '{ArrowUp}', 0],
    ['down with no rows stays at 0', 0, 0, '{ArrowDown}', 0],
    ['up moves one row', 3, 2, '{ArrowUp}', 1],
  ])('%s', async (_n, count, start, keys, expected) => {
    render(<Harness itemCount={count} start={start} />);
    await userEvent.keyboard(keys);
    expect(focusOf()).toBe(expected);
  });

  it('acts on the clamped focus and only with rows', async () => {
    const cb = { onEnter: vi.fn(), onEdit: vi.fn(), onDelete: vi.fn(), onF2: vi.fn(), onNew: vi.fn() };
    const { unmount } = render(<Harness itemCount={3} start={7} {...cb} />);
    await userEvent.keyboard('{Enter}{Alt>}e{/Alt}{Delete}{F2}{Alt>}N{/Alt}');
    expect(cb.onEnter).toHaveBeenCalledWith(2);
    expect(cb.onEdit).toHaveBeenCalledWith(2);
    expect(cb.onDelete).toHaveBeenCalledWith(2);
    expect(cb.onF2).toHaveBeenCalledWith(2);
    expect(cb.onNew).toHaveBeenCalledTimes(1);
    unmount();

    const none = { onEnter: vi.fn(), onDelete: vi.fn() };
    render(<Harness itemCount={0} {...none} />);
    const del = new KeyboardEvent('keydown', { key: 'Delete', cancelable: true });
    window.dispatchEvent(del);
    expect(none.onDelete).not.toHaveBeenCalled();
    expect(del.defaultPrevented).toBe(false);
  });

  it('ignores keys typed into a text field and does nothing while inactive', async () => {
    const onEnter = vi.fn();
    const { unmount } = render(<Harness itemCount={5} onEnter={onEnter} />);
    await userEvent.click(screen.getByLabelText('busca'));
    await userEvent.keyboard('{ArrowDown}{Enter}');
    expect(focusOf()).toBe(0);
    expect(onEnter).not.toHaveBeenCalled();
    unmount();

    render(<Harness itemCount={5} onEnter={onEnter} isActive={false} />);
    await userEvent.keyboard('{ArrowDown}{Enter}');
    expect(focusOf()).toBe(0);
    expect(onEnter).not.toHaveBeenCalled();
  });

  it('leaves Enter and Space to a focused button or select, and takes them back on the page', async () => {
    const onEnter = vi.fn();
    const onClick = vi.fn();
    const onChange = vi.fn();
    render(
      <>
        <Harness itemCount={3} onEnter={onEnter} />
        <button type="button" onClick={onClick}>
          Recarregar
        </button>
        <CustomSelect
          aria-label="situacao"
          value="A"
          onChange={onChange}
          options={[
            { value: 'A', label: 'Ativo' },
            { value: 'I', label: 'Inativo' },
          ]}
        />
      </>,
    );
    screen.getByText('Recarregar').focus();
    await userEvent.keyboard('{Enter}[Space]');
    expect(onClick).toHaveBeenCalledTimes(2);
    expect(onEnter).not.toHaveBeenCalled();

    screen.getByRole('combobox', { name: 'situacao' }).focus();
    await userEvent.keyboard('{Enter}');
    expect(screen.getByRole('listbox')).toBeTruthy();
    expect(onEnter).not.toHaveBeenCalled();
    await userEvent.keyboard('{Escape}');

    (document.activeElement as HTMLElement).blur();
    await userEvent.keyboard('[Space]');
    expect(onEnter).toHaveBeenCalledWith(0);
  });
});
