/// <reference types="vite/client" />

interface ImportMetaEnv {
  readonly VITE_TIDEWELL_ENV?: string;
  readonly VITE_TIDEWELL_API_URL?: string;
  readonly VITE_TIDEWELL_STAGING_URL?: string;
  readonly VITE_TIDEWELL_PRODUCTION_URL?: string;
  readonly VITE_TIDEWELL_CEP_URL?: string;
}

interface ImportMeta {
  readonly env: ImportMetaEnv;
}
