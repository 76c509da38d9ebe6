import { useRef, useState } from 'react';
import { ImageIcon, LoaderCircle, Upload, X } from 'lucide-react';
import { uploadImage } from '../api/storageService';
import { checkImageFile } from '../model/produto';

/** Chooses a picture and stores it on the service at once; its address goes to `onChange`. */
export function ImagePicker({
  value,
  onChange,
  onUploadingChange,
}: {
  value: string;
  onChange: (url: string) => void;
  onUploadingChange?: (b: boolean) => void;
}) {
  const input = useRef<HTMLInputElement>(null);
  const [uploading, setUploading] = useState(false);
  const [error, setError] = useState('');
  const [broken, setBroken] = useState(false);

  const busy = (b: boolean) => {
    setUploading(b);
    onUploadingChange?.(b);
  };

  const choose = async (file: File | undefined) => {
    if (!file) return;
    try {
      const refused = checkImageFile(file);
      if (refused) {
        setError(refused);
        return;
      }
      setError('');
      busy(true);
      try {
        const url = await uploadImage(file);
        setBroken(false);
        onChange(url);
      } catch (err) {
        setError((err instanceof Error && err.message) || 'Falha ao enviar imagem');
      } finally {
        busy(false);
      }
    } finally {
      // The same file can be chosen again.
      if (input.current) input.current.value = '';
    }
  };

  return (
    <div className="space-y-1">
      {value ? (
        <div className="group relative flex h-40 items-center justify-center overflow-hidden rounded-lg border bg-muted/40">
          {broken ? (
            <div className="flex flex-col items-center gap-1 text-sm text-muted-foreground">
              <ImageIcon className="h-8 w-8" aria-hidden />
              Erro ao carregar imagem
            </div>
          ) : (
            <img
              src={value}
              alt="Imagem do produto"
              className="max-h-full max-w-full object-contain"
              onError={() => setBroken(true)}
            />
          )}
          <div className="absolute inset-0 flex items-center justify-center bg-black/50 opacity-0 transition group-hover:opacity-100 group-focus-within:opacity-100">
            <button
              type="button"
              title="Remover imagem"
              aria-label="Remover imagem"
              onClick={() => {
                onChange('');
                setBroken(false);
              }}
              className="rounded-full bg-red-600 p-2 text-white hover:bg-red-700"
            >
              <X className="h-4 w-4" />
            </button>
          </div>
        </div>
      ) : (
        <button
          type="button"
          onClick={() => !uploading && input.current?.click()}
          aria-disabled={uploading}
          className={`flex h-40 w-full flex-col items-center justify-center gap-2 rounded-lg border-2 border-dashed text-sm transition hover:bg-muted/40 ${
            error ? 'border-red-500' : 'border-input'
          }`}
        >
          {uploading ? (
            <>
              <LoaderCircle className="h-6 w-6 animate-spin text-muted-foreground" aria-hidden />
              <span className="text-muted-foreground">Enviando...</span>
            </>
          ) : (
            <>
              <Upload className="h-6 w-6 text-muted-foreground" aria-hidden />
              <span className="font-medium">Clique para selecionar uma imagem</span>
              <span className="text-xs text-muted-foreground">JPG, PNG ou WEBP até 5MB</span>
            </>
          )}
        </button>
      )}
      <input
        ref={input}
        type="file"
        accept="image/*"
        className="hidden"
        data-testid="image-input"
        onChange={(e) => void choose(e.target.files?.[0])}
      />
      {error && (
        <p role="alert" className="text-sm text-red-600 dark:text-red-400">
          {error}
        </p>
      )}
    </div>
  );
}

export default ImagePicker;
