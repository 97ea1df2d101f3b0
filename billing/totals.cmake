# Bill totals: servis_auto, the charge actions, the amount keypad.
target_sources(kavrano_billing PRIVATE
  bill_totals.cpp bill_totals.h
  amount_keypad.cpp amount_keypad.h
)
target_sources(kavrano_billing_frm PRIVATE
  indt_frm.cpp indt_frm.h
)
