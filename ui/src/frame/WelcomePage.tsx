import { ArrowRight } from 'lucide-react';
import { useSession } from '../core/session';
import { PRODUCT_NAME } from '../core/brand';
import { pageIcon } from '../components/pageIcon';
import type { PageProps } from '../core/pages';

const QUICK_ACCESS: { label: string; module: string; text: string }[] = [
  { label: 'Clientes', module: 'Wash', text: 'Gerencie sua base de clientes' },
  { label: 'Novo Pedido', module: 'Wash', text: 'Crie um novo pedido de serviço' },
  { label: 'Pedidos', module: 'Wash', text: 'Visualize e gerencie pedidos' },
  { label: 'Produtos', module: 'Wash', text: 'Cadastre e edite produtos' },
  { label: 'Tabelas de Preço', module: 'Wash', text: 'Configure tabelas de preços' },
  { label: 'Conferência', module: 'Wash', text: 'Confira pedidos em estoque' },
  { label: 'Usuários', module: 'Access Control', text: 'Gerencie usuários do sistema' },
];

const TILES = [
  ['📦 Gestão de Pedidos', 'Controle completo do ciclo de vida dos pedidos'],
  ['👥 Clientes', 'Cadastro e histórico de clientes'],
  ['💰 Faturamento', 'Acompanhamento financeiro e relatórios'],
];

export default function WelcomePage({ navigate }: PageProps) {
  const { userName, hasPermission } = useSession();
  const firstName = userName.trim().split(/\s+/)[0];
  const granted = QUICK_ACCESS.filter((e) => hasPermission(e.module, e.label));

  return (
    <div className="mx-auto max-w-5xl space-y-6">
      <section className="space-y-3">
        <span className="inline-block rounded-full bg-accent px-3 py-1 text-xs font-medium text-accent-foreground">
          Sistema de Gestão de Lavanderia
        </span>
        <h2 className="text-3xl font-bold tracking-tight">Olá{firstName ? `, ${firstName}` : ''}! 👋</h2>
        <p className="text-muted-foreground">
          Bem-vindo ao <strong className="text-foreground">{PRODUCT_NAME}</strong>. Gerencie sua lavanderia com
          eficiência e praticidade.
        </p>
      </section>

      <section className="rounded-lg border bg-card p-6 shadow-sm">
        <h3 className="mb-4 text-lg font-semibold">Sobre o Sistema</h3>
        <div className="grid gap-4 sm:grid-cols-3">
          {TILES.map(([title, text]) => (
            <div key={title} className="rounded-lg bg-muted p-4">
              <p className="font-medium">{title}</p>
              <p className="mt-1 text-sm text-muted-foreground">{text}</p>
            </div>
          ))}
        </div>
      </section>

      <section className="rounded-lg border bg-card p-6 shadow-sm">
        <h3 className="mb-1 text-lg font-semibold">Acesso Rápido</h3>
        {granted.length === 0 ? (
          <div className="py-6 text-center">
            <p className="font-medium">Você ainda não possui acesso a nenhuma funcionalidade.</p>
            <p className="mt-1 text-sm text-muted-foreground">
              Entre em contato com o administrador do sistema para solicitar permissões.
            </p>
          </div>
        ) : (
          <>
            <p className="mb-4 text-sm text-muted-foreground">Navegue para as funcionalidades disponíveis para você:</p>
            <div className="grid gap-3 sm:grid-cols-2">
              {granted.map((e) => {
                const Icon = pageIcon(e.label);
                return (
                  <button
                    key={e.label}
                    type="button"
                    onClick={() => navigate?.(e.label)}
                    className="group flex items-center gap-3 rounded-lg border p-4 text-left transition hover:border-primary/40 hover:bg-accent"
                  >
                    <span className="flex h-10 w-10 shrink-0 items-center justify-center rounded-lg bg-primary/10 text-primary">
                      <Icon className="h-5 w-5" />
                    </span>
                    <span className="min-w-0 flex-1">
                      <span className="block font-medium">{e.label}</span>
                      <span className="block text-sm text-muted-foreground">{e.text}</span>
                    </span>
                    <ArrowRight className="h-4 w-4 text-muted-foreground transition group-hover:translate-x-0.5" />
                  </button>
                );
              })}
            </div>
          </>
        )}
      </section>

      <p className="text-center text-xs text-muted-foreground">
        {PRODUCT_NAME} v1.0.0 · {new Date().getFullYear()} · Sistema de Gestão de Lavanderia
      </p>
    </div>
  );
}
