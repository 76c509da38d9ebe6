import { describe, expect, it, vi } from 'vitest';
import { NOTIFICATIONS_KEY, relativeTime, useNotificationStore } from './notificationStore';

describe('relative time', () => {
  it.each([
    [0, 'agora'],
    [59_000, 'agora'],
    [60_000, '1m atrás'],
    [59 * 60_000, '59m atrás'],
    [90 * 60_000, '1h atrás'],
    [23 * 3_600_000 + 3_599_000, '23h atrás'],
    [47 * 3_600_000, '1d atrás'],
    [49 * 3_600_000, '2d atrás'],
  ])('%i ms -> %s', (ms, text) => expect(relativeTime(ms)).toBe(text));
});

describe('notification store', () => {
  it('keeps the 10 newest, newest first, unread', () => {
    const store = useNotificationStore.getState();
    store.clearAll();
    for (let i = 1; i <= 11; i++) store.addNotification(`n${i}`, i === 11 ? 'error' : undefined);
    const list = useNotificationStore.getState().notifications;
    expect(list.map((n) => n.message)).toEqual(['n11', 'n10', 'n9', 'n8', 'n7', 'n6', 'n5', 'n4', 'n3', 'n2']);
    expect(list[0]).toMatchObject({ type: 'error', read: false });
    expect(list[1].type).toBe('info');
    expect(list[0].id).toMatch(/^[a-z0-9]{9}$/);
    useNotificationStore.getState().markAsRead(list[0].id);
    expect(useNotificationStore.getState().getUnreadCount()).toBe(9);
  });

  it('drops entries 24 hours old when restored, keeps younger ones', async () => {
    const now = Date.now();
    const entry = (id: string, age: number) => ({ id, message: id, type: 'info', timestamp: now - age, read: false });
    localStorage.setItem(
      NOTIFICATIONS_KEY,
      JSON.stringify({ state: { notifications: [entry('young', 86_399_000), entry('old', 86_400_000)] }, version: 0 }),
    );
    vi.resetModules();
    const fresh = await import('./notificationStore');
    await fresh.useNotificationStore.persist.rehydrate();
    expect(fresh.useNotificationStore.getState().notifications.map((n) => n.id)).toEqual(['young']);
  });
});
