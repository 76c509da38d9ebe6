import { PlaceholderPage } from '../../../frame/PlaceholderPage';

export default function NovoPedidoPage() {
  return <PlaceholderPage name="Novo Pedido" />;
}
