// Service environments, fixed when the UI is built: VITE_TIDEWELL_ENV picks the row,
// VITE_TIDEWELL_API_URL (build-time only) points the active row elsewhere, e.g. for e2e runs.
// In the desktop host the shop's server address, set on the computer and handed over before this
// script runs, is the production row's BASE_URL and the active one's: one build serves any shop.
import { servidorDoHost } from './hostBridge';

const SERVIDOR_DO_HOST = servidorDoHost();

export type EnvironmentKey = 'development' | 'staging' | 'production';

export interface ServiceEnvironment {
  BASE_URL: string;
  TIMEOUT: number;
}

export const ENVIRONMENTS: Record<EnvironmentKey, ServiceEnvironment> = {
  development: { BASE_URL: 'http://127.0.0.1:5013', TIMEOUT: 10000 },
  staging: {
    BASE_URL: import.meta.env.VITE_TIDEWELL_STAGING_URL || 'https://staging-api.tidewell.app',
    TIMEOUT: 15000,
  },
  production: {
    BASE_URL: SERVIDOR_DO_HOST || import.meta.env.VITE_TIDEWELL_PRODUCTION_URL || 'https://api.tidewell.app',
    TIMEOUT: 20000,
  },
};

export const ACTIVE_ENVIRONMENT: string = import.meta.env.VITE_TIDEWELL_ENV || 'production';

function resolveConfig(): ServiceEnvironment {
  const row = ENVIRONMENTS[ACTIVE_ENVIRONMENT as EnvironmentKey] ?? ENVIRONMENTS.development;
  const override = import.meta.env.VITE_TIDEWELL_API_URL;
  return { BASE_URL: SERVIDOR_DO_HOST || override || row.BASE_URL, TIMEOUT: row.TIMEOUT };
}

export const API_CONFIG: Readonly<ServiceEnvironment> = Object.freeze(resolveConfig());
