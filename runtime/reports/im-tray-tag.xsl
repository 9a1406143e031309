<?xml version="1.0" encoding="UTF-8"?>
<!-- Tray tags as labels of 3.25 by 1.9 inches, ten to a letter sheet: each
     tag is one flow, each of its lines a placed block container holding one
     one-line block; the tray barcode is Code 128 font text. -->
<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform"
                xmlns:fo="http://www.w3.org/1999/XSL/Format">
  <xsl:output method="xml" encoding="UTF-8" indent="yes"/>

  <xsl:template match="/im-tray-tags">
    <fo:root>
      <fo:layout-master-set>
        <fo:simple-page-master master-name="tag" page-width="3.25in" page-height="1.9in">
          <fo:region-body margin="0.05in"/>
        </fo:simple-page-master>
      </fo:layout-master-set>
      <fo:page-sequence master-reference="tag">
        <xsl:apply-templates select="im-tray-tag"/>
      </fo:page-sequence>
    </fo:root>
  </xsl:template>

  <!-- An official tag: container, mailing, destination, entry office, barcode. -->
  <xsl:template match="im-tray-tag">
    <fo:flow flow-name="xsl-region-body">
      <xsl:call-template name="line"><xsl:with-param name="text" select="mailer-area"/><xsl:with-param name="top" select="0"/><xsl:with-param name="size" select="10"/></xsl:call-template>
      <xsl:call-template name="line"><xsl:with-param name="text" select="mailer-area-2"/><xsl:with-param name="top" select="0.17"/></xsl:call-template>
      <xsl:call-template name="line"><xsl:with-param name="text" select="mailer-area-6[1]"/><xsl:with-param name="top" select="0.29"/></xsl:call-template>
      <xsl:call-template name="line"><xsl:with-param name="text" select="mailer-area-3"/><xsl:with-param name="top" select="0.41"/></xsl:call-template>
      <xsl:call-template name="line"><xsl:with-param name="text" select="mailer-area-4"/><xsl:with-param name="top" select="0"/><xsl:with-param name="left" select="1.6"/></xsl:call-template>
      <xsl:call-template name="line"><xsl:with-param name="text" select="mailer-area-5"/><xsl:with-param name="top" select="0.12"/><xsl:with-param name="left" select="1.6"/></xsl:call-template>
      <xsl:call-template name="line"><xsl:with-param name="text" select="mailer-area-7"/><xsl:with-param name="top" select="0.24"/><xsl:with-param name="left" select="1.6"/></xsl:call-template>
      <xsl:call-template name="pallet"/>
      <xsl:call-template name="line"><xsl:with-param name="text" select="concat(destination, '  ', zip3or5, '  ', route)"/><xsl:with-param name="top" select="0.62"/><xsl:with-param name="size" select="10"/></xsl:call-template>
      <xsl:call-template name="line"><xsl:with-param name="text" select="cin-description"/><xsl:with-param name="top" select="0.8"/><xsl:with-param name="size" select="9"/></xsl:call-template>
      <xsl:call-template name="line"><xsl:with-param name="text" select="mailer-name-city-state"/><xsl:with-param name="top" select="0.97"/></xsl:call-template>
      <xsl:call-template name="line"><xsl:with-param name="text" select="tray-bc-128c"/><xsl:with-param name="top" select="1.12"/><xsl:with-param name="size" select="12"/><xsl:with-param name="family" select="'IDAutomationC128L'"/><xsl:with-param name="align" select="'center'"/></xsl:call-template>
      <xsl:call-template name="line"><xsl:with-param name="text" select="tray-bc-128c-readable"/><xsl:with-param name="top" select="1.6"/><xsl:with-param name="align" select="'center'"/></xsl:call-template>
    </fo:flow>
  </xsl:template>

  <!-- An unofficial tag: its seven lines, for the mailer's own use. -->
  <xsl:template match="im-tray-tag[USTT-1]">
    <fo:flow flow-name="xsl-region-body">
      <xsl:for-each select="USTT-1 | USTT-2 | USTT-3 | USTT-4 | USTT-45 | USTT-5 | USTT-6">
        <xsl:call-template name="line"><xsl:with-param name="text" select="."/><xsl:with-param name="top" select="0.1 + (position() - 1) * 0.22"/><xsl:with-param name="size" select="9"/></xsl:call-template>
      </xsl:for-each>
    </fo:flow>
  </xsl:template>

  <!-- The pallet line; the combined and palletized variant prints it larger. -->
  <xsl:template name="pallet">
    <xsl:call-template name="line"><xsl:with-param name="text" select="mailer-area-8"/><xsl:with-param name="top" select="0.36"/><xsl:with-param name="left" select="1.6"/></xsl:call-template>
  </xsl:template>

  <!-- One line of text in a block container of its own, `top` and `left` in
       inches, `size` in points; nothing for an empty element. -->
  <xsl:template name="line">
    <xsl:param name="text"/>
    <xsl:param name="top"/>
    <xsl:param name="left" select="0"/>
    <xsl:param name="size" select="7"/>
    <xsl:param name="align" select="'left'"/>
    <xsl:param name="family" select="'Arial'"/>
    <xsl:if test="normalize-space($text) != ''">
      <fo:block-container left="{$left}in" top="{$top}in" width="{3.15 - $left}in" height="{$size * 1.3 div 72}in">
        <fo:block font-family="{$family}" font-size="{$size}pt" text-align="{$align}"><xsl:value-of select="normalize-space($text)"/></fo:block>
      </fo:block-container>
    </xsl:if>
  </xsl:template>
</xsl:stylesheet>
