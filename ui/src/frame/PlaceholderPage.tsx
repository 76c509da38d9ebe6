export function PlaceholderPage({ name }: { name: string }) {
  return (
    <div className="rounded-lg border bg-card p-8 text-card-foreground shadow-sm">
      <h2 className="mb-2 text-2xl font-semibold">{name}</h2>
      <p className="text-muted-foreground">
        Conteúdo da página <strong>{name}</strong> aqui...
      </p>
    </div>
  );
}
