import { PlaceholderPage } from '../../../frame/PlaceholderPage';

export default function ClientesPage() {
  return <PlaceholderPage name="Clientes" />;
}
