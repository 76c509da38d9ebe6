import { useEffect, useState } from 'react';
import { Ban, Eye, Loader2, Pencil, ShieldCheck } from 'lucide-react';
import { Dialog, buttonClass } from '../../../components/Dialog';
import { StatusTag, type BadgeVariant } from '../../../components/StatusTag';
import { useSession } from '../../../core/session';
import { pageIcon } from '../../../components/pageIcon';
import * as permissaoService from '../api/permissaoService';
import {
  NIVEL_LABEL,
  algumSemAcesso,
  comPaginaPermissoes,
  concederConsulta,
  linhasParaEnvio,
  marcaBotao,
  nivelDe,
  proximoNivel,
  type BotaoAcesso,
  type PermissaoPagina,
} from '../model/permissoes';
import type { Usuario } from '../model/usuario';
import { Caption } from './formParts';

export interface PermissoesModalProps {
  open: boolean;
  usuario: Pick<Usuario, 'idUsuario' | 'nome'> | null;
  onClose: () => void;
  onSaved: () => void;
  onError: (mensagem: string) => void;
}

const NIVEL_TAG: Record<string, BadgeVariant> = { E: 'success', Q: 'info', N: 'neutral' };

const BOTOES: { botao: BotaoAcesso; tooltip: string; icon: typeof Eye; full: string; light: string }[] = [
  {
    botao: 'view',
    tooltip: 'Acesso de consulta (Q)',
    icon: Eye,
    full: 'bg-sky-600 text-white border-sky-600',
    light: 'bg-sky-500/15 text-sky-700 border-sky-500/40 dark:text-sky-300',
  },
  {
    botao: 'edit',
    tooltip: 'Acesso de edição (E)',
    icon: Pencil,
    full: 'bg-green-600 text-white border-green-600',
    light: 'bg-green-500/15 text-green-700 border-green-500/40 dark:text-green-300',
  },
  { botao: 'none', tooltip: 'Sem acesso (N)', icon: Ban, full: 'bg-slate-500 text-white border-slate-500', light: '' },
];

export default function PermissoesModal({ open, usuario, onClose, onSaved, onError }: PermissoesModalProps) {
  const { userModules } = useSession();
  const [rows, setRows] = useState<PermissaoPagina[]>([]);
  const [alteradas, setAlteradas] = useState<Set<number>>(new Set());
  const [carregando, setCarregando] = useState(false);
  const [salvando, setSalvando] = useState(false);
  const idUsuario = usuario?.idUsuario;

  useEffect(() => {
    if (!open || idUsuario === undefined) return;
    let vivo = true;
    setRows([]);
    setAlteradas(new Set());
    setCarregando(true);
    permissaoService
      .getPermissoesByUsuario(idUsuario, 1, 1000, '', 'desModulo')
      .then((lidas) => vivo && setRows(comPaginaPermissoes(lidas, userModules)))
      .catch((err: Error) => vivo && onError(err.message))
      .finally(() => vivo && setCarregando(false));
    return () => {
      vivo = false;
    };
    // The administrator's modules are read once per opening.
  }, [open, idUsuario]);

  const clicar = (codPagina: number, botao: BotaoAcesso) => {
    setRows((rs) =>
      rs.map((r) => (r.codPagina === codPagina ? { ...r, flgAcesso: proximoNivel(botao, r.flgAcesso) } : r)),
    );
    setAlteradas((s) => new Set(s).add(codPagina));
  };

  const conceder = () => {
    const r = concederConsulta(rows, alteradas);
    setRows(r.rows);
    setAlteradas(r.alteradas);
  };

  const salvar = async () => {
    if (idUsuario === undefined || alteradas.size === 0 || salvando) return;
    setSalvando(true);
    try {
      await permissaoService.updatePermissoesUsuario(idUsuario, linhasParaEnvio(rows, alteradas));
      setAlteradas(new Set());
      onSaved();
      onClose();
    } catch (err) {
      onError((err instanceof Error && err.message) || 'Falha ao atualizar permissões');
    } finally {
      setSalvando(false);
    }
  };

  return (
    <Dialog
      open={open}
      onClose={onClose}
      busy={salvando}
      size="lg"
      testId="permissoes-modal"
      icon={
        <span className="flex h-10 w-10 shrink-0 items-center justify-center rounded-full bg-primary/10 text-primary">
          <ShieldCheck aria-hidden className="h-5 w-5" />
        </span>
      }
      title={
        <>
          <Caption text="Permissões" />
          {usuario?.nome || 'Novo Usuário'}
        </>
      }
      description="Gerencie as permissões de acesso do usuário"
      footer={
        <>
          <button type="button" className={buttonClass.secondary} onClick={onClose} disabled={salvando}>
            Cancelar
          </button>
          <button
            type="button"
            className={buttonClass.primary}
            onClick={salvar}
            disabled={alteradas.size === 0 || salvando}
          >
            {salvando ? (
              <>
                <Loader2 aria-hidden className="h-4 w-4 animate-spin" />
                Salvando...
              </>
            ) : (
              'Salvar Alterações'
            )}
          </button>
        </>
      }
    >
      {carregando ? (
        <div className="flex items-center justify-center gap-2 py-10 text-sm text-muted-foreground">
          <Loader2 aria-hidden className="h-5 w-5 animate-spin text-primary" />
          Carregando permissões...
        </div>
      ) : rows.length === 0 ? (
        <p className="py-10 text-center text-sm text-muted-foreground">Nenhuma permissão encontrada</p>
      ) : (
        <div className="space-y-3">
          {algumSemAcesso(rows) && (
            <div className="flex flex-wrap items-center gap-3 rounded-lg border border-sky-500/30 bg-sky-500/10 p-3">
              <div className="min-w-0 flex-1">
                <p className="text-sm font-semibold">Conceder acesso de consulta</p>
                <p className="text-xs text-muted-foreground">
                  Permite que o usuário visualize todas as páginas do sistema. Você pode ajustar permissões individuais
                  abaixo.
                </p>
              </div>
              <button type="button" className={buttonClass.secondary} onClick={conceder}>
                <Eye aria-hidden className="h-4 w-4" />
                Conceder acesso
              </button>
            </div>
          )}
          <ul className="divide-y rounded-lg border" aria-label="Permissões por página">
            {rows.map((r) => {
              const nivel = nivelDe(r.flgAcesso);
              const Icon = pageIcon(r.desPagina);
              return (
                <li
                  key={r.codPagina}
                  data-testid={`permissao-${r.desPagina}`}
                  data-nivel={nivel}
                  className="flex items-center gap-3 px-3 py-2.5"
                >
                  <span className="flex h-9 w-9 shrink-0 items-center justify-center rounded-lg bg-muted text-muted-foreground">
                    <Icon aria-hidden className="h-4 w-4" />
                  </span>
                  <div className="min-w-0 flex-1">
                    <p className="truncate text-sm font-medium">
                      {r.desPagina}
                      {alteradas.has(r.codPagina) && (
                        <span className="ml-1.5 text-primary" title="Alterada">
                          •
                        </span>
                      )}
                    </p>
                    <p className="truncate text-xs text-muted-foreground">{r.desModulo}</p>
                  </div>
                  <StatusTag label={NIVEL_LABEL[nivel]} variant={NIVEL_TAG[nivel]} />
                  <div className="flex gap-1" role="group" aria-label={`Acesso a ${r.desPagina}`}>
                    {BOTOES.map(({ botao, tooltip, icon: B, full, light }) => {
                      const marca = marcaBotao(botao, nivel);
                      return (
                        <button
                          key={botao}
                          type="button"
                          title={tooltip}
                          aria-label={tooltip}
                          aria-pressed={marca === 'full'}
                          data-marca={marca}
                          onClick={() => clicar(r.codPagina, botao)}
                          className={`inline-flex h-8 w-8 items-center justify-center rounded-md border transition focus-visible:outline-2 focus-visible:outline-ring ${
                            marca === 'full'
                              ? full
                              : marca === 'light'
                                ? light
                                : 'bg-background text-muted-foreground hover:bg-muted'
                          }`}
                        >
                          <B aria-hidden className="h-4 w-4" />
                        </button>
                      );
                    })}
                  </div>
                </li>
              );
            })}
          </ul>
        </div>
      )}
    </Dialog>
  );
}
