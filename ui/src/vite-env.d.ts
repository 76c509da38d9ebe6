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

interface Window {
  /** The painted login form's script (core/staticLoginDriver.ts), while it drives the form. */
  __twStaticLogin?: import('./core/staticLoginDriver').StaticLoginDriver | null;
}
