import { PlaceholderPage } from '../../../frame/PlaceholderPage';

export default function TabelasPrecoPage() {
  return <PlaceholderPage name="Tabelas de Preço" />;
}
