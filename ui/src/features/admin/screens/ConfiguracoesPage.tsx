import { PlaceholderPage } from '../../../frame/PlaceholderPage';

export default function ConfiguracoesPage() {
  return <PlaceholderPage name="Configurações" />;
}
