import { PlaceholderPage } from '../../../frame/PlaceholderPage';

export default function TransacoesPagamentoPage() {
  return <PlaceholderPage name="Pagamentos" />;
}
