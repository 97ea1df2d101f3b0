# payment screens: target_sources(kavrano_payment_frm PRIVATE ...)
target_sources(kavrano_payment_frm PRIVATE
  hesap_frm.cpp hesap_frm.h
  hizlihesap_frm.cpp hizlihesap_frm.h
  odenmez_detay_frm.cpp odenmez_detay_frm.h
  hesapbol_frm.cpp hesapbol_frm.h
  fatura_frm.cpp fatura_frm.h
)
target_link_libraries(kavrano_payment_frm PUBLIC kavrano_voids_frm kavrano_accounts_frm
  kavrano_reports_frm)
