import { useMutation, useQuery, useQueryClient } from '@tanstack/react-query';
import * as empresaConfigService from '../api/empresaConfigService';
import type { EmpresaConfig } from '../model/empresa';

export const empresaKeys = { record: ['empresaConfig'] as const };

/**
 * The company record for the settings tab. A failed read stays a failure here (the service's
 * own `get` would answer a blank record), so the tab can refuse to save over the stored data.
 */
export function useEmpresaConfig() {
  return useQuery({
    queryKey: empresaKeys.record,
    queryFn: () => empresaConfigService.load(),
    retry: false,
    // The service keeps the record for the run; this only decides when to ask the service.
    staleTime: 0,
    refetchOnWindowFocus: false,
  });
}

export function useUpdateEmpresa() {
  const qc = useQueryClient();
  return useMutation({
    mutationFn: (record: EmpresaConfig) => empresaConfigService.update(record),
    onSuccess: () => qc.removeQueries({ queryKey: empresaKeys.record }),
  });
}
