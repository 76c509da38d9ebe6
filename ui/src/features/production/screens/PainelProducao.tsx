import { PlaceholderPage } from '../../../frame/PlaceholderPage';

export default function PainelProducao() {
  return <PlaceholderPage name="Painel de Produção" />;
}
