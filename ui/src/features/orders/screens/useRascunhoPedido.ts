// The intake's draft: looked for on opening, saved after a second of quiet, written locally when
// the screen is left, ended on save and forgotten on "Cancelar".
import { useCallback, useEffect, useRef, useState } from 'react';
import * as draftService from '../api/pedidoDraftService';
import type { PedidoDraft } from '../model/pedido';
import { escolherRascunho, montarRascunho, type EstadoRascunho, type OrigemRascunho } from '../model/rascunho';

const QUIETO_MS = 1000;

export interface RascunhoOferecido {
  rascunho: PedidoDraft;
  origem: OrigemRascunho;
}

export function useRascunhoPedido(estado: EstadoRascunho, aplicar: (d: PedidoDraft) => Promise<void>) {
  const chave = useRef<number | null>(null);
  const servidorDesligado = useRef(false);
  const [buscando, setBuscando] = useState(true);
  const [restaurando, setRestaurando] = useState(false);
  const [oferecido, setOferecido] = useState<RascunhoOferecido | null>(null);
  // The moment of the last change: every copy of the same state carries it, so a copy written on
  // leaving ties with the server copy of that state and only truly newer edits win at opening.
  const alteradoEm = useRef(new Date());
  const ultimo = useRef<PedidoDraft | null>(null);
  const fila = useRef<Promise<void>>(Promise.resolve());
  const pausado = buscando || restaurando || oferecido !== null;
  const pausadoRef = useRef(pausado);
  pausadoRef.current = pausado;

  // Opening: the stored key's server copy and the local payload; the newer of them is offered.
  useEffect(() => {
    let vivo = true;
    (async () => {
      const id = draftService.lerChaveGuardada();
      const local = draftService.lerPayloadGuardado();
      let servidor: PedidoDraft | null = null;
      if (id !== null) {
        try {
          servidor = await draftService.getDraft(id);
        } catch {
          servidor = null;
        }
        if (!vivo) return;
        if (escolherRascunho(servidor, null)) chave.current = id;
        else draftService.removerChave();
      }
      if (!vivo) return;
      setOferecido(escolherRascunho(servidor, local));
      setBuscando(false);
    })();
    return () => {
      vivo = false;
    };
  }, []);

  const texto = JSON.stringify(montarRascunho(estado, new Date(0)));
  const estadoRef = useRef(estado);
  estadoRef.current = estado;

  const salvar = useCallback((d: PedidoDraft) => {
    fila.current = fila.current.then(async () => {
      if (servidorDesligado.current) return draftService.gravarPayloadLocal(d);
      try {
        if (chave.current !== null) {
          await draftService.updateDraft(chave.current, d);
          draftService.guardarChave(chave.current);
          draftService.removerPayloadLocal();
        } else {
          const criado = await draftService.createDraft(d);
          if (criado.draftId !== null) {
            chave.current = criado.draftId;
            draftService.guardarChave(criado.draftId);
            draftService.removerPayloadLocal();
          } else {
            draftService.gravarPayloadLocal(d);
          }
        }
      } catch {
        draftService.gravarPayloadLocal(d);
        servidorDesligado.current = true;
      }
    });
  }, []);

  // Autosave after a second without changes.
  const textoAnterior = useRef(texto);
  const restaurandoRef = useRef(false);
  useEffect(() => {
    if (texto !== textoAnterior.current) {
      textoAnterior.current = texto;
      if (!restaurandoRef.current) alteradoEm.current = new Date();
    }
    ultimo.current = montarRascunho(estadoRef.current, alteradoEm.current);
    if (pausado || !ultimo.current) return;
    const t = setTimeout(() => {
      const d = montarRascunho(estadoRef.current, alteradoEm.current);
      if (d && !pausadoRef.current) salvar(d);
    }, QUIETO_MS);
    return () => clearTimeout(t);
  }, [texto, pausado, salvar]);

  // Leaving the screen keeps the latest state locally, unless a stored draft still awaits an answer.
  useEffect(
    () => () => {
      if (ultimo.current && !pausadoRef.current) draftService.gravarPayloadLocal(ultimo.current);
    },
    [],
  );

  const restaurar = useCallback(async () => {
    if (!oferecido) return;
    setRestaurando(true);
    restaurandoRef.current = true;
    try {
      await aplicar(oferecido.rascunho);
      const t = Date.parse(oferecido.rascunho.salvoEm ?? '');
      alteradoEm.current = Number.isNaN(t) ? new Date() : new Date(t);
      if (oferecido.origem === 'local' && chave.current !== null) {
        // The server copy is older than the local one: it is replaced by a new draft at the next save.
        const velho = chave.current;
        chave.current = null;
        draftService.deleteDraft(velho).catch(() => {});
      }
      if (oferecido.origem === 'local') draftService.removerChave();
    } finally {
      restaurandoRef.current = false;
      setRestaurando(false);
      setOferecido(null);
    }
  }, [oferecido, aplicar]);

  const recusar = useCallback(() => {
    if (chave.current !== null) draftService.deleteDraft(chave.current).catch(() => {});
    chave.current = null;
    draftService.esquecerTudo();
    ultimo.current = null;
    setOferecido(null);
  }, []);

  /** The order was saved: the server draft goes, and every stored trace of it. */
  const encerrar = useCallback(() => {
    const id = chave.current;
    chave.current = null;
    ultimo.current = null;
    fila.current = fila.current.then(async () => {
      const pendente = chave.current ?? id;
      chave.current = null;
      if (pendente !== null) await draftService.deleteDraft(pendente).catch(() => {});
      draftService.esquecerTudo();
    });
  }, []);

  /** "Cancelar": the stored traces go; the server copy stays. */
  const esquecer = useCallback(() => {
    chave.current = null;
    ultimo.current = null;
    fila.current = fila.current.then(() => {
      chave.current = null;
      draftService.esquecerTudo();
    });
  }, []);

  return { buscando, restaurando, oferecido, restaurar, recusar, encerrar, esquecer };
}
