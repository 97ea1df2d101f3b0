# payment screen tests
kavrano_test(payment_screens
  SOURCES tst_payment_screens.cpp settlement_fixture.h
  LIBS kavrano_payment_frm kavrano_schema)
kavrano_test(payment_split_screens
  SOURCES tst_split_screens.cpp settlement_fixture.h
  LIBS kavrano_payment_frm kavrano_schema)
kavrano_test(payment_room_screens
  SOURCES tst_room_screens.cpp room_fixture.h settlement_fixture.h
  LIBS kavrano_payment_frm kavrano_accounts_frm kavrano_schema)
kavrano_test(payment_invoice_screens
  SOURCES tst_invoice_screens.cpp invoice_fixture.h settlement_fixture.h
  LIBS kavrano_payment_frm kavrano_schema)
