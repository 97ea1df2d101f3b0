# Fiscal register: the exchange with the register's bridge, the official bills and the
# register settings screen.
target_sources(kavrano_billing PRIVATE
  fiscal_register.cpp fiscal_register.h
  official_bills.cpp official_bills.h
)
target_sources(kavrano_billing_frm PRIVATE
  yazarkasa_frm.cpp yazarkasa_frm.h
)
