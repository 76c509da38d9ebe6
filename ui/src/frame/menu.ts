export interface MenuItem {
  label: string;
  module: string;
  page: string;
  fallbackLabel?: string;
}

export interface MenuSection {
  title: string;
  items: MenuItem[];
}

const wash = (label: string): MenuItem => ({ label, module: 'Wash', page: label });

export const MENU_SECTIONS: MenuSection[] = [
  {
    title: 'Access Control',
    items: [
      { label: 'Dashboard', module: 'Access Control', page: 'Dashboard', fallbackLabel: 'Início' },
      { label: 'Usuários', module: 'Access Control', page: 'Usuários' },
    ],
  },
  {
    title: 'Wash',
    items: [
      'Clientes',
      'Novo Pedido',
      'Pedidos',
      'Produtos',
      'Tabelas de Preço',
      'Painel de Produção',
      'Conferência',
      'Pagamentos',
    ].map(wash),
  },
];

export interface VisibleSection {
  title: string;
  items: { label: string; page: string }[];
}

export function visibleMenu(hasPermission: (module: string, page?: string) => boolean): VisibleSection[] {
  return MENU_SECTIONS.map((section) => ({
    title: section.title,
    items: section.items.flatMap((item) => {
      if (hasPermission(item.module, item.page)) return [{ label: item.label, page: item.page }];
      if (item.fallbackLabel) return [{ label: item.fallbackLabel, page: item.fallbackLabel }];
      return [];
    }),
  }));
}

export function visibleLabels(sections: VisibleSection[]): string[] {
  return sections.flatMap((s) => s.items.map((i) => i.label));
}
