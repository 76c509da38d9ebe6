import { PlaceholderPage } from '../../../frame/PlaceholderPage';

export default function ConferenciaPage() {
  return <PlaceholderPage name="Conferência" />;
}
