import { vi } from 'vitest';

export type Reply = { status: number; body?: string | object | null; statusText?: string } | Error;

/** Stubs fetch with a handler from URL and init to a reply; returns the mock for assertions. */
export function stubFetch(handler: (url: string, init: RequestInit) => Reply | Promise<Reply>) {
  const mock = vi.fn(async (input: RequestInfo | URL, init: RequestInit = {}) => {
    const reply = await handler(String(input), init);
    if (reply instanceof Error) throw reply;
    const body =
      reply.body === undefined || reply.body === null
        ? null
        : typeof reply.body === 'string'
          ? reply.body
          : JSON.stringify(reply.body);
    return new Response(reply.status === 204 ? null : body, {
      status: reply.status,
      statusText: reply.statusText ?? '',
    });
  });
  vi.stubGlobal('fetch', mock);
  return mock;
}
