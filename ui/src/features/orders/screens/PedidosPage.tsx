import { PlaceholderPage } from '../../../frame/PlaceholderPage';

export default function PedidosPage() {
  return <PlaceholderPage name="Pedidos" />;
}
