// "Servidor" under the login form, in the desktop host only: the address of the shop's server on
// this computer. Saving hands it to the host, which starts the page again with it (the address is
// read once, as the page starts).
import { useState, type FormEvent } from 'react';
import { Server } from 'lucide-react';
import { API_CONFIG } from './config';
import { salvarServidor } from './hostBridge';
import { FIELD_ERROR_CLASS, INPUT_CLASS, INPUT_ERROR_CLASS, INPUT_OK_CLASS } from './loginLook';

export function ServidorLogin() {
  const [aberto, setAberto] = useState(false);
  const [valor, setValor] = useState(API_CONFIG.BASE_URL);
  const [erro, setErro] = useState<string | null>(null);
  const [salvando, setSalvando] = useState(false);

  const salvar = async (e: FormEvent) => {
    e.preventDefault();
    const url = valor.trim();
    if (!/^https?:\/\/[^\s/?#@]+/i.test(url)) {
      setErro('Informe o endereço com http:// ou https://, por exemplo http://192.168.0.10:5013');
      return;
    }
    setSalvando(true);
    setErro(null);
    try {
      await salvarServidor(url);
      // the host loads the page again with the new address
    } catch (err) {
      setErro(err instanceof Error && err.message ? err.message : 'Não foi possível salvar o servidor.');
      setSalvando(false);
    }
  };

  if (!aberto)
    return (
      <button
        type="button"
        onClick={() => setAberto(true)}
        className="mx-auto mt-3 flex items-center gap-1.5 text-xs text-muted-foreground hover:text-foreground"
        title={`Servidor: ${API_CONFIG.BASE_URL}`}
      >
        <Server className="h-3.5 w-3.5" aria-hidden /> Servidor: {API_CONFIG.BASE_URL}
      </button>
    );

  return (
    <form onSubmit={salvar} noValidate className="mt-4 space-y-1.5 rounded-lg border p-3" data-testid="servidor-login">
      <label htmlFor="servidor" className="block text-sm text-foreground">
        Servidor
      </label>
      <div className="flex gap-2">
        <input
          id="servidor"
          name="servidor"
          type="text"
          inputMode="url"
          autoFocus
          value={valor}
          disabled={salvando}
          placeholder="http://192.168.0.10:5013"
          onChange={(e) => {
            setValor(e.target.value);
            setErro(null);
          }}
          aria-invalid={!!erro}
          className={`${INPUT_CLASS} ${erro ? INPUT_ERROR_CLASS : INPUT_OK_CLASS}`}
        />
        <button
          type="submit"
          disabled={salvando}
          className="shrink-0 rounded-lg bg-primary px-3 text-sm font-bold text-primary-foreground disabled:opacity-70"
        >
          {salvando ? 'Salvando...' : 'Salvar'}
        </button>
      </div>
      {erro ? (
        <p className={FIELD_ERROR_CLASS} role="alert">
          {erro}
        </p>
      ) : (
        <p className="text-xs text-muted-foreground">Endereço do servidor da loja, guardado neste computador.</p>
      )}
    </form>
  );
}
