import { create } from 'zustand';
import { createJSONStorage, devtools, persist } from 'zustand/middleware';
import { randomId } from './ids';

export type NotificationType = 'success' | 'error' | 'info';

export interface NotificationEntry {
  id: string;
  message: string;
  type: NotificationType;
  timestamp: number;
  read: boolean;
}

export const NOTIFICATIONS_KEY = 'tidewell_notifications';
export const MAX_NOTIFICATIONS = 10;
export const NOTIFICATION_MAX_AGE_MS = 86_400_000;

interface NotificationState {
  notifications: NotificationEntry[];
  addNotification: (message: string, type?: NotificationType) => string;
  markAsRead: (id: string) => void;
  markAllAsRead: () => void;
  deleteNotification: (id: string) => void;
  clearAll: () => void;
  getUnreadCount: () => number;
}

export function dropExpired(entries: NotificationEntry[], now: number): NotificationEntry[] {
  return entries.filter((n) => now - n.timestamp < NOTIFICATION_MAX_AGE_MS);
}

export const useNotificationStore = create<NotificationState>()(
  devtools(
    persist(
      (set, get) => ({
        notifications: [],
        addNotification: (message, type = 'info') => {
          const entry: NotificationEntry = { id: randomId(), message, type, timestamp: Date.now(), read: false };
          set((s) => ({ notifications: [entry, ...s.notifications].slice(0, MAX_NOTIFICATIONS) }));
          return entry.id;
        },
        markAsRead: (id) =>
          set((s) => ({ notifications: s.notifications.map((n) => (n.id === id ? { ...n, read: true } : n)) })),
        markAllAsRead: () => set((s) => ({ notifications: s.notifications.map((n) => ({ ...n, read: true })) })),
        deleteNotification: (id) => set((s) => ({ notifications: s.notifications.filter((n) => n.id !== id) })),
        clearAll: () => set({ notifications: [] }),
        getUnreadCount: () => get().notifications.filter((n) => !n.read).length,
      }),
      {
        name: NOTIFICATIONS_KEY,
        storage: createJSONStorage(() => localStorage),
        partialize: (s) => ({ notifications: s.notifications }),
        merge: (persisted, current) => {
          const list = (persisted as { notifications?: NotificationEntry[] } | undefined)?.notifications;
          return { ...current, notifications: Array.isArray(list) ? dropExpired(list, Date.now()) : [] };
        },
      },
    ),
    { name: 'notification-store', enabled: import.meta.env.DEV },
  ),
);

/** The store with its unread count, as screens use it. */
export function useNotifications() {
  const state = useNotificationStore();
  return { ...state, unreadCount: state.notifications.filter((n) => !n.read).length };
}

export function relativeTime(elapsedMs: number): string {
  const seconds = Math.floor(elapsedMs / 1000);
  if (seconds < 60) return 'agora';
  const minutes = Math.floor(seconds / 60);
  if (minutes < 60) return `${minutes}m atrás`;
  const hours = Math.floor(minutes / 60);
  if (hours < 24) return `${hours}h atrás`;
  return `${Math.floor(hours / 24)}d atrás`;
}
