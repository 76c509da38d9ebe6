import { useState } from 'react';
import { Dialog, buttonClass } from '../../../components/Dialog';

export function FotoProdutoModal({
  url,
  titulo,
  onClose,
}: {
  url: string | null;
  titulo: string;
  onClose: () => void;
}) {
  const [broken, setBroken] = useState<string | null>(null);
  return (
    <Dialog
      open={!!url}
      onClose={onClose}
      title={titulo}
      description="Visualização da imagem"
      size="lg"
      footer={
        <button type="button" className={buttonClass.secondary} onClick={onClose}>
          Fechar
        </button>
      }
    >
      <div className="flex h-[60vh] items-center justify-center rounded-lg bg-muted/40">
        {url && broken === url ? (
          <p className="text-sm text-muted-foreground">Não foi possível carregar a imagem</p>
        ) : url ? (
          <img src={url} alt={titulo} className="max-h-full max-w-full object-contain" onError={() => setBroken(url)} />
        ) : null}
      </div>
    </Dialog>
  );
}

export default FotoProdutoModal;
