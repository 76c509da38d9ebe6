import { PlaceholderPage } from '../../../frame/PlaceholderPage';

export default function Dashboard() {
  return <PlaceholderPage name="Dashboard" />;
}
