// The icon each page shows in the menu, the welcome page and the permission editor.
import {
  Archive,
  Bell,
  Calendar,
  ChartColumn,
  CircleHelp,
  CirclePlus,
  ClipboardList,
  CreditCard,
  FileText,
  House,
  Layers,
  List,
  Package,
  Settings,
  Shield,
  Tag,
  Truck,
  UserCheck,
  Users,
  type LucideIcon,
} from 'lucide-react';

const ICONS: Record<string, LucideIcon> = {
  Dashboard: House,
  Início: House,
  Usuários: Shield,
  Clientes: Users,
  'Novo Pedido': CirclePlus,
  Pedidos: List,
  Produtos: Package,
  'Tabelas de Preço': Tag,
  'Painel de Produção': Layers,
  Conferência: ClipboardList,
  Configurações: Settings,
  Relatórios: FileText,
  Análise: ChartColumn,
  Permissões: UserCheck,
  Agenda: Calendar,
  Pagamentos: CreditCard,
  Entregas: Truck,
  Arquivo: Archive,
  Notificações: Bell,
  Ajuda: CircleHelp,
};

export function pageIcon(label: string): LucideIcon {
  return ICONS[label] ?? FileText;
}
