# Fiscal register tests; the bridge is played by a simulator on its own connection.
kavrano_test(billing_fiscal_register
  SOURCES tst_fiscal_register.cpp fiscal_bridge_sim.cpp fiscal_bridge_sim.h
  LIBS kavrano_billing_frm kavrano_schema)
kavrano_test(billing_official_bills SOURCES tst_official_bills.cpp LIBS kavrano_billing kavrano_schema)
