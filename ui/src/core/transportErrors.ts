// What a call to the back-end service can fail with. Callers tell the cases apart by class (and
// an HttpError by its status), never by the text: `message` is the Portuguese the user reads.

/** Every failure of the transport itself. */
export class TransportError extends Error {
  override name = 'TransportError';
}

/** The server could not be reached at all (refused, unknown host, network down, blocked). */
export class NetworkError extends TransportError {
  override name = 'NetworkError';
}

/** No answer head before the time-out. */
export class TimeoutError extends TransportError {
  override name = 'TimeoutError';
  constructor(
    message: string,
    readonly timeoutMs: number,
    options?: ErrorOptions,
  ) {
    super(message, options);
  }
}

/** The server answered with a status outside 2xx. */
export class HttpError extends TransportError {
  override name = 'HttpError';
  constructor(
    message: string,
    readonly status: number,
    readonly statusText = '',
    options?: ErrorOptions,
  ) {
    super(message, options);
  }
}

export const SESSION_EXPIRED_MESSAGE = 'Sua sessão expirou. Faça login novamente.';
export const SESSION_RENEWED_MESSAGE = 'Sua sessão foi renovada. Tente novamente.';

/** A 401 that no refresh could cure: the user has been logged out and the UI reloads. */
export class SessionExpiredError extends TransportError {
  override name = 'SessionExpiredError';
  constructor(options?: ErrorOptions) {
    super(SESSION_EXPIRED_MESSAGE, options);
  }
}

/** A 401 cured by a refresh, for a call that asked not to be repeated (`retryOnAuthError` false). */
export class SessionRenewedError extends TransportError {
  override name = 'SessionRenewedError';
  constructor(options?: ErrorOptions) {
    super(SESSION_RENEWED_MESSAGE, options);
  }
}
