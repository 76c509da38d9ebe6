import { useState } from 'react';
import { Building2, UserRound } from 'lucide-react';
import { ToastContainer, useToast } from '../../../components/Toast';
import EmpresaTab from './EmpresaTab';
import PerfilTab from './PerfilTab';

type Aba = 'empresa' | 'perfil';

const ABAS: { id: Aba; label: string; icon: typeof Building2 }[] = [
  { id: 'empresa', label: 'Empresa', icon: Building2 },
  { id: 'perfil', label: 'Meu Perfil', icon: UserRound },
];

export default function ConfiguracoesPage() {
  const [aba, setAba] = useState<Aba>('empresa');
  const toast = useToast();
  const onToast = (m: string, tipo: 'success' | 'error') => toast.addToast(m, tipo);

  const teclas = (e: React.KeyboardEvent, i: number) => {
    if (e.key !== 'ArrowRight' && e.key !== 'ArrowLeft') return;
    e.preventDefault();
    const next = ABAS[(i + (e.key === 'ArrowRight' ? 1 : ABAS.length - 1)) % ABAS.length];
    setAba(next.id);
    document.getElementById(`aba-${next.id}`)?.focus();
  };

  return (
    <div className="mx-auto max-w-4xl space-y-5">
      <div>
        <h2 className="text-2xl font-bold tracking-tight">Configurações</h2>
        <p className="text-sm text-muted-foreground">Gerencie as configurações da empresa e seu perfil</p>
      </div>
      <div role="tablist" aria-label="Configurações" className="inline-flex gap-1 rounded-lg border bg-muted p-1">
        {ABAS.map(({ id, label, icon: Icon }, i) => (
          <button
            key={id}
            id={`aba-${id}`}
            type="button"
            role="tab"
            aria-selected={aba === id}
            aria-controls={`painel-${id}`}
            tabIndex={aba === id ? 0 : -1}
            onClick={() => setAba(id)}
            onKeyDown={(e) => teclas(e, i)}
            className={`inline-flex items-center gap-2 rounded-md px-4 py-1.5 text-sm font-medium transition focus-visible:outline-2 focus-visible:outline-ring ${
              aba === id ? 'bg-card text-foreground shadow-sm' : 'text-muted-foreground hover:text-foreground'
            }`}
          >
            <Icon aria-hidden className="h-4 w-4" />
            {label}
          </button>
        ))}
      </div>
      <div role="tabpanel" id={`painel-${aba}`} aria-labelledby={`aba-${aba}`}>
        {aba === 'empresa' ? <EmpresaTab onToast={onToast} /> : <PerfilTab onToast={onToast} />}
      </div>
      <ToastContainer toasts={toast.toasts} removeToast={toast.removeToast} />
    </div>
  );
}
