import { PlaceholderPage } from '../../../frame/PlaceholderPage';

export default function ProdutosPage() {
  return <PlaceholderPage name="Produtos" />;
}
