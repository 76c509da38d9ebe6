import { PlaceholderPage } from '../../../frame/PlaceholderPage';

export default function UsuariosPage() {
  return <PlaceholderPage name="Usuários" />;
}
