export default function EtiquetasPedidoModal({ open = true, onClose }: { open?: boolean; onClose?: () => void }) {
  if (!open) return null;
  return (
    <div className="fixed inset-0 z-50 flex items-center justify-center bg-black/50 p-4" onMouseDown={onClose}>
      <div role="dialog" aria-modal="true" aria-label="EtiquetasPedidoModal" className="w-full max-w-lg rounded-lg border bg-popover p-6 text-popover-foreground shadow-xl" onMouseDown={(e) => e.stopPropagation()}>
        <h2 className="mb-2 text-2xl font-semibold">EtiquetasPedidoModal</h2>
        <p className="text-muted-foreground">Conteúdo da página <strong>EtiquetasPedidoModal</strong> aqui...</p>
      </div>
    </div>
  );
}
