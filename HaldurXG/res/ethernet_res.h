// Ids of the Ethernet settings window, its pages and their edit dialogs (ethernet.rc).
#pragma once

// Dialog ids need only differ from other dialog ids, so IDD_ETH_FTP at 106, outside the 236 to 263
// run, works as well.
#define IDD_ETHERNET_SETTINGS           236
#define IDD_ETH_EMAIL                   237
#define IDD_ETH_EMAIL_MODIFIER          238
#define IDD_ETH_NETADDRESS              239
#define IDD_ETH_NETADDRESS_MODIFIER     240
#define IDD_ETH_SMTPUDP                 241
#define IDD_ETH_SMTP_MODIFIER           242
#define IDD_ETH_UDPCLIENT_MODIFIER      243
#define IDD_ETH_UDPSERVER_MODIFIER      244
#define IDD_ETH_SMTPS_MODIFIER          258
#define IDD_ETH_FTP                     106
#define IDD_ETH_FTP_MODIFIER            259
#define IDD_ETH_REGISTRATION            260
#define IDD_ETH_REGISTRATION_MODIFIER   261
#define IDD_ETH_TCP                     262
#define IDD_ETH_TCP_MODIFIER            263

// The window
#define IDC_ETH_MODIFY                  1179

// The list pages
#define IDC_ETH_EMAIL_LIST              1164
// Control ids need only be unique inside one dialog; these list ids reuse values of the
// edit-dialog ids, e.g. 1168 is both IDC_ETH_SMTP_LIST and IDC_ETH_NETADDRESS_DESCRIPTION, which
// holds only while the two never share a dialog.
#define IDC_ETH_NETADDRESS_LIST         1167
#define IDC_ETH_FTP_LIST                1208
#define IDC_ETH_REGISTRATION_LIST       1217
#define IDC_ETH_TCP_LIST                1220
#define IDC_ETH_SMTP_LIST               1168
#define IDC_ETH_UDPCLIENT_LIST          1169
#define IDC_ETH_UDPSERVER_LIST          1170
#define IDC_ETH_SMTPS_LIST              1197

// The edit dialogs
#define IDC_ETH_EMAIL_DESCRIPTION       1165
#define IDC_ETH_EMAIL_TEXT              1166
#define IDC_ETH_NETADDRESS_DESCRIPTION  1168
#define IDC_ETH_NETADDRESS_ADDRESS      1169
#define IDC_ETH_DESCRIPTION             1171
#define IDC_ETH_PORT                    1172
#define IDC_ETH_SMTP_EMAIL              1173
#define IDC_ETH_ADDRESS                 1174
#define IDC_ETH_SERVER_NAME             1175
#define IDC_ETH_RX_PORT                 1176
#define IDC_ETH_TX_PORT                 1177
#define IDC_ETH_REPLY_MODE              1178
// 1179 is also IDC_ETH_MODIFY of the window, so this edit must stay out of that window.
#define IDC_ETH_UDP_NAME                1179
#define IDC_ETH_SMTPS_ADDRESS           1200
#define IDC_ETH_SMTPS_USER              1202
#define IDC_ETH_SMTPS_PASSWORD          1203
#define IDC_ETH_SMTPS_AUTHENTICATION    1206
#define IDC_ETH_SMTPS_EMAIL             1207
// The FTP, registration and TCP ids interleave between 1213 and 1226, with IDC_ETH_FTP_ADDRESS at
// 1226 after the TCP ones.
#define IDC_ETH_FTP_PORT                1213
#define IDC_ETH_FTP_USER                1214
#define IDC_ETH_FTP_PASSWORD            1215
#define IDC_ETH_FTP_DESCRIPTION         1216
#define IDC_ETH_FTP_ADDRESS             1226
#define IDC_ETH_REGISTRATION_DESCRIPTION 1218
#define IDC_ETH_REGISTRATION_CODE       1219
#define IDC_ETH_TCP_DESCRIPTION         1222
#define IDC_ETH_TCP_ADDRESS             1223
#define IDC_ETH_TCP_PORT                1224
#define IDC_ETH_TCP_NAME                1225

// Strings
#define IDS_ETH_DIRECT_ANSWER           255
// Strings share one table with resource.h: 255 and 256 sit between its IDS_VAT_RATE_3 at 254 and
// IDS_PRINTER_DATABASE_OLDER at 257, so a new string id must be checked against both headers.
#define IDS_ETH_BROADCAST_ANSWER        256
// 265 likewise falls between resource.h's 264 and 266.
#define IDS_ETH_RECEIVING_PORT_WARNING  265
#define IDS_ETH_NO_AUTHENTICATION       280
// The authentication choices are named after the SMTP mechanisms PLAIN, LOGIN and CRAM-MD5,
// following the no-authentication entry at 280.
#define IDS_ETH_PLAIN                   281
#define IDS_ETH_LOGIN                   282
#define IDS_ETH_CRAM_MD5                283
#define IDS_ETH_NAME                    284
#define IDS_ETH_VALUE                   285
#define IDS_ETH_DESCRIPTION             286
#define IDS_ETH_ADDRESS                 287
#define IDS_ETH_PORT                    288
#define IDS_ETH_USER_NAME               289
#define IDS_ETH_PASSWORD                290
#define IDS_ETH_LICENSE                 291
#define IDS_ETH_CUSTOMER_CODE           292
#define IDS_ETH_STORE                   293
#define IDS_ETH_INSTALLER_CODE          294
#define IDS_ETH_PRINTER_EMAIL           295
#define IDS_ETH_RECEIVING_PORT          296
#define IDS_ETH_TRANSMISSION_PORT       297
#define IDS_ETH_REPLY_MODE              298
#define IDS_ETH_AUTHORIZATION           299
#define IDS_ETH_CLIENT_NAME             300
// 320 lies outside the 280 to 300 run; resource.h's 301, 302 and 310 sit in between.
#define IDS_ETH_PORT_EMPTY              320
